#include "forms/dues/dues_board.h"

#include <QComboBox>

TfmQuadroPagDetails::TfmQuadroPagDetails(QWidget *parent) : QWidget(parent)
{
    cbxAno_ = new QComboBox(this);
}

TfmQuadroPagDetails::~TfmQuadroPagDetails() = default;

void TfmQuadroPagDetails::refillYears() {}
void TfmQuadroPagDetails::applyYear() {}
void TfmQuadroPagDetails::selectYear(int) {}
