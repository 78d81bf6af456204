/*
 * Builds its layout lazily from the builder with the current data and caches it until setData. It
 * also keeps the page-count text, so a rebuilt layout gets it back in its "n_paginas" label.
 */
#include "reports/layout_report.h"

#include "platform/report/report_engine.h"
#include "platform/report/report_preview.h"

#include <QWidget>

namespace {
const QString PageCountLabel = QStringLiteral("n_paginas");
}

LayoutReport::LayoutReport(LayoutBuilder builder, ds::DataSet *own, QObject *parent)
    : ReportWindow(parent), builder_(std::move(builder)), own_(own)
{
}

report::Layout &LayoutReport::layout() const
{
    // The cache is a mutable optional, so this const accessor can build it.
    if (!layout_) {
        layout_ = builder_(data());
        // A fresh build lacks the page-count text, so the saved text is put back.
        if (report::Element *label = layout_->element(PageCountLabel))
            label->text = pageCountText_;
    }
    return *layout_;
}

void LayoutReport::setData(ds::DataSet *data)
{
    ReportWindow::setData(data);
    // Dropping the cache makes the next layout() rebuild with the new data.
    layout_.reset();
}

bool LayoutReport::hasPageCountLabel() const { return layout().element(PageCountLabel) != nullptr; }

int LayoutReport::preparePages() { return report::CountPages(layout()); }

void LayoutReport::setPageCountText(const QString &text)
{
    // Saved so that a later rebuild keeps the text too.
    pageCountText_ = text;
    if (report::Element *label = layout().element(PageCountLabel))
        label->text = text;
}

void LayoutReport::showPreview() { report::ShowPreview(layout(), qobject_cast<QWidget *>(parent())); }
