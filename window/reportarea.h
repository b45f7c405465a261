// The report area: where the exercise stands at start and each choice's
// report after it. A pupil can scroll it and select and copy its text, but
// not change it.
#pragma once

#include <QPlainTextEdit>

#include <string>
#include <string_view>

class ReportArea : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit ReportArea(QWidget *parent = nullptr);

    // The text exactly as it was last set, line ends included.
    const std::string &report() const { return m_report; }
    // Lines end in CR LF; the area shows each as a line of its own. Every
    // report starts at the top with nothing selected, even one the same as
    // the last, which is then not laid out again.
    void setReport(std::string_view report);

signals:
    // After each setReport, whether the text changed or not: each choice
    // leads to a report.
    void reportSet();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void showWholeLines();

    std::string m_report;
};
