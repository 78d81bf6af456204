/*
 * Shows a layout in Qt's print preview dialog and saves it as a PDF. The dialog's paintRequested
 * signal renders the layout afresh onto the printer it passes, after forcing the layout's own
 * page. An action added to the tool bar asks for a file name and writes the PDF through WritePdf.
 * Before the dialog runs modally, its tool bar actions, zoom choice and page edit get Portuguese
 * texts and accessible names. The layout is held by reference in the connected lambdas, so it must
 * outlive the dialog's run.
 */
#include "platform/report/report_preview.h"

#include "platform/accessible_combo.h"
#include "platform/prompt/prompt.h"
#include "platform/report/report_painter.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrinter>
#include <QPrintPreviewDialog>
#include <QToolBar>
#include <QToolButton>

namespace report {

QString DefaultPdfName(const Layout &layout)
{
    // Characters some file systems reject become '-': a title "Vendas 1/2" gives "Vendas 1-2",
    // then a space, the date as yyyy-MM-dd, and ".pdf".
    QString name = layout.title.isEmpty() ? QStringLiteral("Relatório") : layout.title;
    static const QString unsafe = QStringLiteral("/\\:*?\"<>|");
    for (QChar &c : name)
        if (unsafe.contains(c))
            c = QLatin1Char('-');
    return name + QLatin1Char(' ') + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral(".pdf");
}

QString SaveAsPdf(Layout &layout)
{
    FileChoice choice;
    choice.title = QStringLiteral("Guardar Relatório em PDF");
    choice.filter = QStringLiteral("Ficheiros PDF (*.pdf)|*.pdf");
    choice.defaultSuffix = QStringLiteral("pdf");
    // The folder field carries a full path: the home folder joined with the proposed file name.
    choice.folder = QDir::home().filePath(DefaultPdfName(layout));
    QString path = ChooseFileToSave(choice);
    if (path.isEmpty())
        return QString();
    // A name typed without an extension gets .pdf; a name with any other extension keeps it.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    if (!WritePdf(layout, path)) {
        ShowMessageDialog(QStringLiteral("Não foi possível guardar o relatório no ficheiro:\r\n") +
                              QDir::toNativeSeparators(path),
                          MsgKind::Error, mbOK);
        return QString();
    }
    return path;
}

static void SpeakPortuguese(QPrintPreviewDialog &dialog)
{
    // The tool bar's actions in European Portuguese, found by the text Qt
    // gives them (translated or not).
    static const struct {
        const char *source, *text;
    } actions[] = {{"Next page", "Página seguinte"},
                   {"Previous page", "Página anterior"},
                   {"First page", "Primeira página"},
                   {"Last page", "Última página"},
                   {"Fit width", "Ajustar à largura"},
                   {"Fit page", "Ajustar à página"},
                   {"Zoom in", "Ampliar"},
                   {"Zoom out", "Reduzir"},
                   {"Portrait", "Vertical"},
                   {"Landscape", "Horizontal"},
                   {"Show single page", "Mostrar uma página"},
                   {"Show facing pages", "Mostrar páginas lado a lado"},
                   {"Show overview of all pages", "Mostrar todas as páginas"},
                   {"Print", "Imprimir"},
                   {"Page setup", "Configurar página"}};
    for (QAction *action : dialog.findChildren<QAction *>())
        for (const auto &a : actions)
            if (action->text() == QCoreApplication::translate("QPrintPreviewDialog", a.source) ||
                action->text() == QLatin1String(a.source)) {
                action->setText(QString::fromUtf8(a.text));
                action->setToolTip(action->text());
                break;
            }
    // The zoom is an editable choice, the page number an edit beside it:
    // each named by what it holds.
    NameComboBoxesByTheirLabels();
    // Every combo box found in the dialog is given the zoom's name and tooltip.
    for (QComboBox *zoom : dialog.findChildren<QComboBox *>()) {
        zoom->setAccessibleName(QStringLiteral("Ampliação"));
        zoom->setToolTip(zoom->accessibleName());
    }
    for (QLineEdit *edit : dialog.findChildren<QLineEdit *>())
        if (!qobject_cast<QComboBox *>(edit->parentWidget()) && edit->accessibleName().isEmpty()) {
            edit->setAccessibleName(QStringLiteral("Página"));
            edit->setToolTip(edit->accessibleName());
        }
}

void ShowPreview(Layout &layout, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    // Full page puts coordinates at the paper's corner rather than inside the printer's margins,
    // since the layout keeps its own margins.
    printer.setFullPage(true);
    printer.setDocName(layout.title);
    ApplyPageLayout(layout, printer);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("fmPreview"));
    dialog.setWindowTitle(layout.caption.isEmpty() ? layout.title : layout.caption);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&layout](QPrinter *target) {
                         // The layout's bands are placed for its own page:
                         // printing keeps that page whatever the set-up says.
                         target->setFullPage(true);
                         ApplyPageLayout(layout, *target);
                         // Each request lays the whole report out again and paints every page; the
                         // returned page count is not used.
                         Render(layout, *target);
                     });
    // The save action is added only when the dialog has a tool bar; without one the preview has no
    // PDF button.
    if (auto *toolbar = dialog.findChild<QToolBar *>()) {
        toolbar->addSeparator();
        QAction *save = toolbar->addAction(QStringLiteral("Guardar PDF"));
        save->setObjectName(QStringLiteral("actSavePdf"));
        save->setToolTip(QStringLiteral("Guardar o relatório num ficheiro PDF"));
        QObject::connect(save, &QAction::triggered, &dialog, [&layout] { SaveAsPdf(layout); });
        if (auto *button = qobject_cast<QToolButton *>(toolbar->widgetForAction(save))) {
            button->setObjectName(QStringLiteral("btnSavePdf"));
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);
            button->setAccessibleName(save->text());
        }
    }
    SpeakPortuguese(dialog);
    // Buttons with neither an accessible name nor text get a generic name, so none of them is left
    // unnamed.
    for (QToolButton *button : dialog.findChildren<QToolButton *>())
        if (button->accessibleName().isEmpty() && button->text().isEmpty()) {
            button->setAccessibleName(QStringLiteral("Mais botões"));
            button->setToolTip(QStringLiteral("Mais botões"));
        }
    RunModal(dialog);
}

} // namespace report
