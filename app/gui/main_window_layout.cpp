// Controls of the main window: names, captions, positions, sizes, fonts and colours.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/run/desktop_commands.h"
#include "app/gui/child_widget.h"
#include "app/gui/gradient_button.h"
#include "app/gui/main_window.h"
#include "app/gui/panel.h"
#include "app/gui/window_fonts.h"
#include "platform/volumes.h"

namespace tarvok::gui {
namespace {

// End colours of the buttons: fuchsia marks the overall test and its result bar, blue the other
// buttons made here.
const QColor kBlue(0, 0, 255);
const QColor kFuchsia(255, 0, 255);

// The size is taken from the caption and font of this moment. Code that sets a longer text later
// has to call adjustSize again, as FillGraphicsSettingsWidgets does for Label9.
QLabel* MakeLabel(const QString& name, const QString& caption, int left, int top, QWidget* parent)
{
    auto* label = MakeChild<QLabel>(caption, parent);
    label->setObjectName(name);
    label->move(left, top);
    label->adjustSize();
    return label;
}

GradientButton* MakeButton(const QString& name, const QString& caption, const QColor& endColor, QRect geometry,
                           QWidget* parent)
{
    auto* button = MakeChild<GradientButton>(name, caption, endColor, parent);
    button->setGeometry(geometry);
    return button;
}

// A result bar: hidden and disabled, it only displays a score.
GradientButton* MakeResultButton(const QString& name, const QColor& endColor, int top, QWidget* parent)
{
    // The name serves as the first caption. The test buttons cover x 10 to 130 and the bars begin
    // at 135, so a bar given the same top as a button stands right beside it with a gap of four
    // pixels.
    auto* button = MakeButton(name, name, endColor, QRect(135, top, 121, 36), parent);
    button->setEnabled(false);
    button->hide();
    return button;
}

QGroupBox* MakeGroupBox(const QString& name, const QString& caption, QRect geometry, QWidget* parent)
{
    auto* box = MakeChild<QGroupBox>(caption, parent);
    box->setObjectName(name);
    box->setGeometry(geometry);
    return box;
}

QCheckBox* MakeCheckBox(const QString& name, const QString& caption, int top, QWidget* parent)
{
    auto* box = MakeChild<QCheckBox>(caption, parent);
    box->setObjectName(name);
    box->setGeometry(15, top, 97, 17);
    return box;
}

// A notebook page whose only child is a black panel filling it.
Panel* FillPageWithPanel(QWidget* page, const QString& name, Panel::Bevel bevel)
{
    auto* panel = MakeChild<Panel>(name, QColor(Qt::black), bevel, Panel::Bevel::None, 1, page);
    // Created with the page as its parent, the layout installs itself there and resizes the panel
    // with the page. The zero margins matter, since a layout's default ones would leave a rim of
    // page background around the black.
    auto* fill = MakeChild<QVBoxLayout>(page);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(panel);
    return panel;
}

// Text edits paint with Base and Text, labels and group boxes with Window and WindowText. Setting
// both pairs lets one helper serve all of them, and starting from the widget's own palette keeps
// its other colour roles.
void SetColours(QWidget* widget, const QColor& background, const QColor& text)
{
    QPalette colours = widget->palette();
    colours.setColor(QPalette::Base, background);
    colours.setColor(QPalette::Window, background);
    colours.setColor(QPalette::Text, text);
    colours.setColor(QPalette::WindowText, text);
    widget->setPalette(colours);
}

}  // namespace

// The rows lie 40 pixels apart, at tops 10 to 170, and each is 36 high. Bars 6 to 10 repeat the
// tops of buttons 1 to 5, so the bar of a button has its number plus five: X1 goes with X6, X5
// with X10. Moving a row means changing both lists.
void MainWindow::BuildTopPanel()
{
    Panel2 = MakeChild<Panel>(QStringLiteral("Panel2"), QColor(Qt::black), Panel::Bevel::Lowered, Panel::Bevel::Raised, 2, this);

    Label1 = MakeLabel(QStringLiteral("Label1"), QStringLiteral("Label1"), 415, 75, Panel2);
    Label1->setFont(WindowFont(FontFace::System, 13));
    SetColours(Label1, Qt::black, kSilver);
    Label1->hide();

    GradientButton2000X1 = MakeButton(QStringLiteral("GradientButton2000X1"), QStringLiteral("Prozessor"), kBlue, QRect(10, 10, 121, 36), Panel2);
    GradientButton2000X2 = MakeButton(QStringLiteral("GradientButton2000X2"), QStringLiteral("Grafikkarte"), kBlue, QRect(10, 50, 121, 36), Panel2);
    GradientButton2000X3 = MakeButton(QStringLiteral("GradientButton2000X3"), QStringLiteral("RAM"), kBlue, QRect(10, 90, 121, 36), Panel2);
    GradientButton2000X4 = MakeButton(QStringLiteral("GradientButton2000X4"), QStringLiteral("Festplatte"), kBlue, QRect(10, 130, 121, 36), Panel2);
    GradientButton2000X5 = MakeButton(QStringLiteral("GradientButton2000X5"), QStringLiteral("Gesamt"), kFuchsia, QRect(10, 170, 121, 36), Panel2);

    GradientButton2000X6 = MakeResultButton(QStringLiteral("GradientButton2000X6"), kBlue, 10, Panel2);
    GradientButton2000X7 = MakeResultButton(QStringLiteral("GradientButton2000X7"), kBlue, 50, Panel2);
    GradientButton2000X8 = MakeResultButton(QStringLiteral("GradientButton2000X8"), kBlue, 90, Panel2);
    GradientButton2000X9 = MakeResultButton(QStringLiteral("GradientButton2000X9"), kBlue, 130, Panel2);
    GradientButton2000X10 = MakeResultButton(QStringLiteral("GradientButton2000X10"), kFuchsia, 170, Panel2);
}

// Three group boxes stand side by side at x 5, 295 and 430, and each control's position counts
// from the corner of its own box. Members keep just the controls that other code has to reach; the
// remaining labels are held by their box alone.
void MainWindow::BuildOptionsPage(QWidget* page)
{
    auto* general = MakeGroupBox(QStringLiteral("GroupBox1"), QStringLiteral("Allgemeine Optionen"), QRect(5, 5, 281, 176), page);
    MakeLabel(QStringLiteral("Label2"), QStringLiteral("Temp-Verzeichnis"), 10, 23, general);
    Edit1 = MakeChild<QLineEdit>(general);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(100, 20, 171, 21);
    MakeLabel(QStringLiteral("Label3"), QStringLiteral("Festplatten-Benchmark"), 10, 48, general);
    DriveComboBox1 = MakeChild<QComboBox>(general);
    DriveComboBox1->setObjectName(QStringLiteral("DriveComboBox1"));
    DriveComboBox1->setGeometry(125, 45, 146, 19);
    // The drive of the current folder is selected, as a drive selector starts.
    const std::string currentVolume = VolumeOfPath(QDir::currentPath().toStdString());
    for (const Volume& volume : ListVolumes()) DriveComboBox1->addItem(QString::fromStdString(volume.mountPoint));
    // findText gives -1 when the current folder's volume is not in the list, and the first entry
    // is taken instead. With entries "/" and "/home", the volume "/home" selects index 1, while an
    // unlisted "/data" falls back to index 0. With no volumes at all the box stays without a
    // selection.
    const int current = DriveComboBox1->findText(QString::fromStdString(currentVolume));
    DriveComboBox1->setCurrentIndex(current >= 0 ? current : 0);

    Button2 = MakeChild<QPushButton>(QStringLiteral("Grafik-Optionen ändern..."), general);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(10, 75, 261, 26);
    MakeLabel(QStringLiteral("Label7"), QStringLiteral("Standard"), 10, 105, general);
    Label10 = MakeLabel(QStringLiteral("Label10"), QString::fromUtf8(kStandardModeCaption), 65, 105, general);
    MakeLabel(QStringLiteral("Label8"), QStringLiteral("Aktuell"), 10, 120, general);
    // The dashes stand until FillGraphicsSettingsWidgets puts in the caption from graphicsView_.
    // The same method decides whether RestartButton is visible.
    Label9 = MakeLabel(QStringLiteral("Label9"), QStringLiteral("---"), 65, 120, general);
    RestartButton = MakeChild<QPushButton>(QStringLiteral("Programm neustarten, um AA-Einstellungen zu übernehmen"), general);
    RestartButton->setObjectName(QStringLiteral("RestartButton"));
    RestartButton->setGeometry(10, 140, 261, 26);
    RestartButton->setFont(WindowFont(FontFace::Arial, 9));

    auto* stability = MakeGroupBox(QStringLiteral("GroupBox2"), QStringLiteral("Stabilitäts-Tests"), QRect(295, 5, 126, 176), page);
    CheckBox1 = MakeCheckBox(QStringLiteral("CheckBox1"), QStringLiteral("CPU"), 25, stability);
    CheckBox2 = MakeCheckBox(QStringLiteral("CheckBox2"), QStringLiteral("RAM"), 50, stability);
    CheckBox3 = MakeCheckBox(QStringLiteral("CheckBox3"), QStringLiteral("Festplatte"), 75, stability);

    auto* advanced = MakeGroupBox(QStringLiteral("GroupBox3"), QStringLiteral("Erweiterte Optionen"), QRect(430, 5, 281, 176), page);
    MakeLabel(QStringLiteral("Label4"), QStringLiteral("Testbild"), 15, 24, advanced);
    ComboBox1 = MakeChild<QComboBox>(advanced);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(60, 20, 206, 21);
    // The order counts, because FormCreate selects index 0, which is "Regenbogen". An entry put in
    // front of it would become the start-up choice.
    ComboBox1->addItems({QStringLiteral("Regenbogen"), QStringLiteral("Orion-Nebel")});
    MakeLabel(QStringLiteral("Label5"), QStringLiteral("Schnell"), 15, 125, advanced);
    MakeLabel(QStringLiteral("Label6"), QStringLiteral("Genau"), 235, 125, advanced);
    ScrollBar1 = MakeChild<QScrollBar>(Qt::Horizontal, advanced);
    ScrollBar1->setObjectName(QStringLiteral("ScrollBar1"));
    ScrollBar1->setGeometry(15, 145, 251, 16);
    // The value 1 lies at the left end, under "Schnell", and 10 at the right, under "Genau". From
    // the starting value 3 one page step leads to 8, and the next stops at 10 because the range
    // clips it.
    ScrollBar1->setRange(1, 10);
    ScrollBar1->setPageStep(5);
    ScrollBar1->setValue(3);
}

// The page's panel has to exist first, as the memo and both buttons are its children. The memo
// ends at x 445 and the buttons begin at 450, so widening one means moving the other.
void MainWindow::BuildDetailsPage(QWidget* page)
{
    Panel3 = FillPageWithPanel(page, QStringLiteral("Panel3"), Panel::Bevel::None);
    Memo1 = MakeChild<QPlainTextEdit>(Panel3);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(5, 5, 441, 176);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setFont(WindowFont(FontFace::CourierNew, 13));
    // Only the colours and the font are set here; the report text that ReportLines later reads
    // back is put in elsewhere.
    SetColours(Memo1, Qt::black, kReportBlue);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    GradientButton2000X11 = MakeButton(QStringLiteral("GradientButton2000X11"), QStringLiteral("-> Zwischenablage"), kBlue, QRect(450, 5, 261, 36), Panel3);
    GradientButton2000X12 = MakeButton(QStringLiteral("GradientButton2000X12"), QStringLiteral("-> Datei"), kBlue, QRect(450, 45, 261, 36), Panel3);
}

void MainWindow::BuildExtrasPage(QWidget* page)
{
    Panel5 = FillPageWithPanel(page, QStringLiteral("Panel5"), Panel::Bevel::Raised);
    GroupBox4 = MakeGroupBox(QStringLiteral("GroupBox4"), QStringLiteral(" OpenGL - Extensions "), QRect(5, 5, 336, 176), Panel5);
    // Memo2 sets no font of its own and inherits this one as a child of the box, so a change here
    // also changes the extension list.
    GroupBox4->setFont(WindowFont(FontFace::CourierNew, 13));
    SetColours(GroupBox4, Qt::black, kReportBlue);
    Memo2 = MakeChild<QPlainTextEdit>(GroupBox4);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo2->setGeometry(10, 30, 321, 141);
    Memo2->setFrameShape(QFrame::NoFrame);
    Memo2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SetColours(Memo2, Qt::black, kReportBlue);
}

void MainWindow::BuildInfoPage(QWidget* page)
{
    Panel4 = FillPageWithPanel(page, QStringLiteral("Panel4"), Panel::Bevel::Raised);
    GradientButton2000X13 = MakeButton(QStringLiteral("GradientButton2000X13"), QStringLiteral("Tarvok 9.4"), kBlue, QRect(185, 10, 346, 36), Panel4);
    // Starts without a caption, since the text comes from InfoCaption, which FormCreate asks only
    // after both probes have run.
    GradientButton2000X14 = MakeButton(QStringLiteral("GradientButton2000X14"), QString(), kBlue, QRect(185, 50, 346, 36), Panel4);
    // The caption is the same constant that OpenWebSite opens, so the address shown and the one
    // opened cannot drift apart.
    GradientButton2000X15 = MakeButton(QStringLiteral("GradientButton2000X15"), QString::fromUtf8(kMakerWebAddress), kBlue, QRect(185, 90, 346, 36), Panel4);
    GradientButton2000X15->setCursor(Qt::PointingHandCursor);
    GradientButton2000X16 = MakeButton(QStringLiteral("GradientButton2000X16"), QStringLiteral("Technische Infos..."), kBlue, QRect(185, 130, 346, 36), Panel4);
    GradientButton2000X16->setCursor(Qt::PointingHandCursor);
}

// Divides the window by hand, as no layout manages the two panels, so it has to run again whenever
// the window's size changes. Panel2 keeps its fixed height and Panel1 takes the rest; in a window
// lower than Panel2 that rest would be negative, and it is held at zero.
void MainWindow::LayoutPanels()
{
    Panel2->setGeometry(0, 0, width(), kTopPanelHeight);
    Panel1->setGeometry(0, kTopPanelHeight, width(), std::max(0, height() - kTopPanelHeight));
    // The notebook would cover the bevels of Panel1 if it filled the whole panel. With two bevels
    // of width 2, for example, the inset is 4 on each side, which makes the notebook 8 pixels
    // narrower and lower than the panel.
    const int inset = Panel1->BevelInset();
    TabbedNotebook1->setGeometry(Panel1->rect().adjusted(inset, inset, -inset, -inset));
    // Comes last because it works out the free room from the notebook's width, which the line
    // above has just set.
    FitConditionsLine();
}

}  // namespace tarvok::gui
