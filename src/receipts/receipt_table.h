#pragma once
// The receipts' table object (ztRecibo, recibo_header of the current
// association): it is not opened at start-up, so the receipt windows and
// the issue give it its fields and formats the first time they need it.
namespace ds {
class DataSet;
}

// ztRecibo with its stored fields, amounts shown as EuroText does ("1.234,50 €") and the issue
// date masked as a date. Does not open it.
ds::DataSet &ReceiptTable();

// Opens ztRecibo (with its fields); true when it was closed before, so the
// caller that opened it is the one to close it.
bool OpenReceiptTable();
