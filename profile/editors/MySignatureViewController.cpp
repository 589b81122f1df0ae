#include "profile/editors/MySignatureViewController.h"

void MySignatureViewController::fillRow(ui::TableViewCell& cell)
{
    if (!mysigna) {
        mysigna = makeInput(signature);
        mysignanumber = makeCounter(counterFor(signature));
    }
    if (mysigna->superview() != cell.contentView()) {
        cell.contentView()->addSubview(mysigna);
        cell.contentView()->addSubview(mysignanumber);
    }
}
