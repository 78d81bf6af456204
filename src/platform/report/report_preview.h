#pragma once
// The print preview of a layout (QPrintPreviewDialog, run through RunModal)
// with a button that saves the report as a PDF file.
#include "platform/report/report_layout.h"

class QWidget;

namespace report {

// The file name proposed for the PDF: the title and today's date.
QString DefaultPdfName(const Layout &layout);
// Asks for a file name (ChooseFileToSave) and writes the PDF; a failure is
// told to the user. Returns the path written, or an empty text.
QString SaveAsPdf(Layout &layout);
// Shows the preview modally; printing goes from there.
void ShowPreview(Layout &layout, QWidget *parent = nullptr);

} // namespace report
