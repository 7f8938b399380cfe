#pragma once
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/gui/gradient_button.h"
#include "app/gui/main_window.h"

namespace tarvok::gui::testing {

// Answers every modal message box that comes up while it lives, keeping its caption and text.
class BoxAnswerer {
public:
    BoxAnswerer()
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                boxes.push_back((box->windowTitle() + QStringLiteral(": ") + box->text()).toStdString());
                box->accept();
            }
        });
        timer_.start();
    }

    std::vector<std::string> boxes;

private:
    QTimer timer_;
};

// A main window with stand-in drivers that log their runs, set their totals and end as the real
// drivers do: progress window down, score bar, report.
class WindowFixture : public ::testing::Test {
protected:
    WindowFixture() { window = std::make_unique<MainWindow>(results, Drivers()); }

    TestDrivers Drivers()
    {
        return {StandIn("cpu", &BenchResults::CpuScore, 800, ResultButton::Cpu),
                StandIn("gpu", &BenchResults::GpuScore, 1200, ResultButton::Gpu),
                StandIn("ram", &BenchResults::RamScore, 900, ResultButton::Ram),
                StandIn("disk", &BenchResults::DiskScore, 600, ResultButton::Disk),
                {}};  // no thread-scaling test unless a test puts one in
    }

    TestDriver StandIn(const std::string& name, std::uint32_t BenchResults::*total, std::uint32_t score, ResultButton button)
    {
        return [this, name, total, score, button](BenchResults& r, Host& host, const Options& options) {
            ran.push_back(name);
            optionsSeen = options;
            if (duringTest) duringTest(host);
            r.*total = score;
            if (button == ResultButton::Disk) r.DiskDrive = options.DiskVolume;
            host.HideProgressForm();
            host.ShowScore(button, static_cast<std::int32_t>(score));
            host.RebuildReport(true);
        };
    }

    template <typename T>
    T* Child(const char* name) const
    {
        T* child = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    GradientButton* Button(const char* name) const { return Child<GradientButton>(name); }

    static void ProcessEvents()
    {
        for (int round = 0; round < 3; ++round) QApplication::processEvents();
    }

    BenchResults results;
    std::vector<std::string> ran;
    Options optionsSeen;
    std::function<void(Host&)> duringTest;
    std::unique_ptr<MainWindow> window;
};

}  // namespace tarvok::gui::testing
