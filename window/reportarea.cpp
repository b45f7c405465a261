#include "reportarea.h"

#include "texts.h"

ReportArea::ReportArea(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setReadOnly(true);
    // Read-only would also take away the keyboard caret; keep it so that the
    // report can be read and selected without a mouse.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFocusPolicy(Qt::StrongFocus);
}

void ReportArea::setReport(std::string_view report)
{
    m_report = report;
    QString shown = QString::fromUtf8(report.data(), qsizetype(report.size()));
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    setPlainText(shown);
    const std::string_view description =
        report == texts::statement ? texts::statementDescription : texts::reportDescription;
    setAccessibleDescription(QString::fromUtf8(description.data(), qsizetype(description.size())));
}
