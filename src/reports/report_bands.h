#pragma once
// The pieces every printed report of the register shares: the page set-up,
// the association heading, the title band, the page footer with
// "page / pages", and shaded label cells with their value cells.
#include "platform/report/report_layout.h"

namespace reports {

// An A4 portrait layout with 10 mm margins.
report::Layout NewLayout(const QString &title, const QString &caption);

// The association heading on every page. The association's name shrinks a
// point at a time while it is wider than its label, down to nameFloor
// points; the logo comes from AppData/logotipos/<id>.jpg when it exists.
report::Band &AddAssociationHeading(report::Layout &layout, ds::DataSet *association, double nameFloor = 7);
// The title centred across the page, 4 mm below the band's top.
report::Band &AddTitle(report::Layout &layout, const QString &title, double height = 14);
// "Tesselmar", "page / pages" (the label n_paginas receives " / N") and
// "Processado por Computador".
report::Band &AddPageFooter(report::Layout &layout);

// The logo file of the association's current row, and a member's photo.
QString LogoFile(ds::DataSet *association);
QString PhotoFile(const QString &memberId);
// The picture in the file, or an empty image when there is none.
QImage LoadPicture(const QString &path);

report::Font Arial(double points, bool bold = false);
report::Font Verdana(double points, bool bold = false);

// A shaded, framed cell with a centred caption.
void AddLabelCell(report::Band &band, const QRectF &rect, const QString &text, const report::Font &font);
// A white, framed cell with a field of the band's data set (data null) or
// of another table object; rich fields wrap.
void AddValueCell(report::Band &band, const QRectF &rect, const QString &field, const report::Font &font,
                  ds::DataSet *data = nullptr, bool rich = false,
                  Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);

// A list's columns: left and width in millimetres, heading, field, centred.
struct ListColumn {
    double left, width;
    QString heading, field;
    bool centred;
};
// The shaded heading row of a list, top and height in millimetres (a
// height of 0 fills the band).
void AddColumnHeadings(report::Band &band, const QList<ListColumn> &columns, const report::Font &font,
                       double top = 0, double height = 0);
// One row of a list: each value between thin vertical rules, or in a
// framed cell.
void AddListRow(report::Band &band, const QList<ListColumn> &columns, const report::Font &font, bool framed = false);

} // namespace reports
