/*
 * Shows the findings of all tests as one painted line, with the full list in its tooltip.
 * SetFindings stores them by test caption and calls Refresh, which rebuilds the tooltip and shows
 * or hides the widget. The size hint and the painting both start from Text, which is worked out
 * anew from the stored findings each time.
 */
#include "app/gui/conditions_line.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

#include "app/gui/window_fonts.h"

namespace tarvok::gui {
namespace {

constexpr int kPadding = 4;
const QColor kFuchsia(255, 0, 255);

QColor ColourOf(Severity severity) { return severity == Severity::Warning ? kFuchsia : kReportBlue; }

// The tooltip is HTML, so characters such as "<" in a finding must not be read as markup.
QString Escaped(const std::string& text) { return QString::fromStdString(text).toHtmlEscaped(); }

}  // namespace

ConditionsLine::ConditionsLine(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ConditionsLine"));
    setCursor(Qt::PointingHandCursor);
    hide();
}

void ConditionsLine::SetFindings(const QString& testCaption, const std::vector<Finding>& findings)
{
    // The caption is the key. A test that runs again keeps its place in the list, and an empty
    // result clears its earlier findings.
    const auto same = std::find_if(byTest_.begin(), byTest_.end(), [&](const auto& entry) { return entry.first == testCaption; });
    if (same != byTest_.end()) {
        same->second = findings;
    } else {
        byTest_.emplace_back(testCaption, findings);
    }
    Refresh();
}

void ConditionsLine::SetRoom(int width)
{
    if (width == room_) return;
    // A negative width counts as 0. Until this is first called the room is 0, and so is the width
    // the size hint asks for.
    room_ = std::max(0, width);
    updateGeometry();
    update();
}

// The returned pointer refers into byTest_, so it must not be kept across a call of SetFindings.
const Finding* ConditionsLine::MostSerious() const
{
    const Finding* most = nullptr;
    for (const auto& [caption, findings] : byTest_) {
        const Finding* candidate = tarvok::MostSerious(findings);
        // Only a higher severity replaces the candidate, so on a tie the test that ran first wins.
        // This relies on the order of the Severity values.
        if (candidate != nullptr && (most == nullptr || candidate->severity > most->severity)) most = candidate;
    }
    return most;
}

int ConditionsLine::FindingCount() const
{
    int count = 0;
    for (const auto& entry : byTest_) count += static_cast<int>(entry.second.size());
    return count;
}

QString ConditionsLine::Text() const
{
    const Finding* most = MostSerious();
    if (most == nullptr) return {};
    QString text = QString::fromStdString(FindingLine(*most));
    // The finding named in the line is not counted again: three findings give "(und 2 weitere)".
    const int others = FindingCount() - 1;
    if (others > 0) text += QStringLiteral(" (und %1 weitere)").arg(others);
    return text;
}

void ConditionsLine::Refresh()
{
    QString list;
    for (const auto& [caption, findings] : byTest_) {
        if (findings.empty()) continue;
        list += QStringLiteral("<p><b>Vor dem Test „%1“:</b>").arg(caption.toHtmlEscaped());
        for (const Finding& finding : findings) list += QStringLiteral("<br>") + Escaped(FindingLine(finding));
        list += QStringLiteral("</p>");
    }
    setToolTip(list);
    // Tests with an empty result add nothing to the list, so the line vanishes once no test has a
    // finding left.
    setVisible(!list.isEmpty());
    updateGeometry();
    update();
}

QSize ConditionsLine::sizeHint() const
{
    const QString text = Text();
    if (text.isEmpty()) return {0, 0};
    // The padding on both sides matches what paintEvent takes off; without it a text that fits
    // would be cut.
    const int wanted = fontMetrics().horizontalAdvance(text) + 2 * kPadding;
    return {std::min(wanted, room_), fontMetrics().height() + 2};
}

void ConditionsLine::paintEvent(QPaintEvent*)
{
    const Finding* most = MostSerious();
    if (most == nullptr) return;
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.setPen(ColourOf(most->severity));
    const QRect room = rect().adjusted(kPadding, 0, -kPadding, 0);
    painter.drawText(room, Qt::AlignVCenter | Qt::AlignLeft, fontMetrics().elidedText(Text(), Qt::ElideRight, room.width()));
}

void ConditionsLine::mousePressEvent(QMouseEvent* event)
{
    // The list without waiting for the hover: a tooltip, never a box that holds up the tests.
    if (event->button() == Qt::LeftButton) QToolTip::showText(mapToGlobal(QPoint(0, height())), toolTip(), this);
}

}  // namespace tarvok::gui
