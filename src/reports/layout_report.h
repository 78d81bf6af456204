#pragma once
// A ReportWindow on top of a report layout: PrintReport gives it data,
// asks for its page count and shows its preview.
#include "platform/report/report_layout.h"
#include "ui/common/report_window.h"

#include <functional>
#include <optional>

// Builds the layout; given is the table object the caller passed (or null).
using LayoutBuilder = std::function<report::Layout(ds::DataSet *given)>;

class LayoutReport : public ReportWindow {
    Q_OBJECT
public:
    LayoutReport(LayoutBuilder builder, ds::DataSet *own, QObject *parent);

    ds::DataSet *ownData() const override { return own_; }
    void setData(ds::DataSet *data) override;
    bool hasPageCountLabel() const override;
    int preparePages() override;
    void setPageCountText(const QString &text) override;
    void showPreview() override;

    // The layout as it prints now (built on first use).
    report::Layout &layout() const;

private:
    LayoutBuilder builder_;
    ds::DataSet *own_;
    QString pageCountText_;
    mutable std::optional<report::Layout> layout_;
};
