#include "profile/editors/MySignatureViewController.h"

void MySignatureViewController::fillRow(ui::TableViewCell& cell)
{
    if (!mysigna) {
        mysigna = makeInput(signature);
        mysignanumber = makeCounter(std::to_string(int(kTypingLimit) - int(lengthOf(signature))));
    }
    addToRow(cell, mysigna);
    addToRow(cell, mysignanumber);
}
