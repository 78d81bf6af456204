#include "platform/report/report_preview.h"

#include "platform/prompt/prompt.h"
#include "platform/report/report_painter.h"

#include <QAction>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>
#include <QToolButton>

namespace report {

QString DefaultPdfName(const Layout &layout)
{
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
    choice.folder = QDir::home().filePath(DefaultPdfName(layout));
    QString path = ChooseFileToSave(choice);
    if (path.isEmpty())
        return QString();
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

void ShowPreview(Layout &layout, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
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
                         Render(layout, *target);
                     });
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
    // The preview's own page field and toolbar overflow button carry no
    // names for assistive technology.
    for (QLineEdit *edit : dialog.findChildren<QLineEdit *>())
        if (edit->accessibleName().isEmpty())
            edit->setAccessibleName(QStringLiteral("Página"));
    for (QToolButton *button : dialog.findChildren<QToolButton *>())
        if (button->accessibleName().isEmpty() && button->text().isEmpty()) {
            button->setAccessibleName(QStringLiteral("Mais botões"));
            button->setToolTip(QStringLiteral("Mais botões"));
        }
    RunModal(dialog);
}

} // namespace report
