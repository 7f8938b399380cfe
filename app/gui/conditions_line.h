#pragma once
#include <QString>
#include <QWidget>
#include <utility>
#include <vector>

#include "conditions/finding.h"

namespace tarvok::gui {

// One line naming the most serious condition found before the tests, in the window's colours;
// the full list, test by test, on hover and on click. Hidden while nothing was found.
class ConditionsLine : public QWidget {
public:
    explicit ConditionsLine(QWidget* parent);

    // The findings before the test with this caption, in place of those of its earlier run.
    void SetFindings(const QString& testCaption, const std::vector<Finding>& findings);

    // The widest the line may be; a longer text is shortened with "…".
    void SetRoom(int width);

    // The line's whole text, before any shortening; empty without findings.
    QString Text() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    const Finding* MostSerious() const;
    int FindingCount() const;
    void Refresh();

    std::vector<std::pair<QString, std::vector<Finding>>> byTest_;  // in the order the tests first ran
    int room_ = 0;
};

}  // namespace tarvok::gui
