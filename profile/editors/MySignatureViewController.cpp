/*
 * Fills the signature row: the input and counter are made once, then added on each fill.
 */
#include "profile/editors/MySignatureViewController.h"

void MySignatureViewController::fillRow(ui::TableViewCell& cell)
{
    if (!mysigna) {
        mysigna = makeInput(signature);
        mysignanumber = makeCounter(counterFor(signature));
    }
    addToRow(cell, mysigna);
    addToRow(cell, mysignanumber);
}
