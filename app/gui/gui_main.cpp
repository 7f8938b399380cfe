#include "app/gui/gui_main.h"

#include <QApplication>
#include <QSettings>
#include <QStyleFactory>
#include <cstdlib>
#include <optional>

#include "app/run/test_drivers.h"
#include "app/gui/main_window.h"
#include "app/gui/message_boxes.h"
#include "app/gui/window_fonts.h"
#include "common/bench_results.h"
#include "gl/gl_messages.h"
#include "app/run/store_choice.h"
#include "platform/display_server.h"
#include "platform/processor_wait.h"
#include "platform/stop_request.h"
#include "store/machine_identity.h"
#include "store/run_keeper.h"
#include "store/store_location.h"

namespace tarvok {
namespace {

// The settings key of the store address chosen on the "Verlauf" page.
const QString kStoreAddressKey = QStringLiteral("Ergebnisdatenbank/Adresse");

}  // namespace

void gui::SetUpApplicationLook()
{
    QApplication::setApplicationName(QString::fromUtf8(kApplicationTitle));
    // One look on every desktop, close to the classic window the layout was drawn for.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette colours = QApplication::palette();
    colours.setColor(QPalette::Window, kButtonFace);
    colours.setColor(QPalette::Button, kButtonFace);
    QApplication::setPalette(colours);
    QApplication::setFont(WindowFont(FontFace::MsSansSerif, 11));
}

void gui::NoteDisplayServer() { SetDisplayServerProcess(DisplayServerPid(QGuiApplication::platformName().toStdString())); }

int RunGui(int argc, char** argv)
{
    QApplication application(argc, argv);
    gui::SetUpApplicationLook();
    gui::NoteDisplayServer();
    // SIGINT, SIGTERM and SIGHUP during the disk test end it at its next block with its file deleted.
    const StopSignalsHandled stopSignals;

    // The GL runtime's boxes are modal message boxes over whatever window is active.
    SetGlMessageSink([](const std::string& caption, const std::string& text, BoxIcon icon) {
        gui::ShowOkBox(QApplication::activeWindow(), caption, text, icon == BoxIcon::Error);
    });

    // The one record of every measurement, alive until the program ends.
    static BenchResults results;
    gui::MainWindow form1(results, AvailableDrivers());

    // Every finished test goes into the results store that TARVOK_DB names, else the one chosen on
    // the "Verlauf" page (kept in the user's settings), else the SQLite file in the data folder.
    QSettings settings(QStringLiteral("tarvok"), QStringLiteral("tarvok"));
    const StoreChoice choice = ChooseStoreAddress(std::getenv("TARVOK_DB"), settings.value(kStoreAddressKey).toString().toStdString());
    const MachineIdentity machine = ReadMachineIdentity();
    std::optional<RunKeeper> keeper;
    try {
        keeper.emplace(ParseStoreAddress(choice.address, DefaultDataFolder()));
        form1.KeepRunsIn(&*keeper, machine);
    } catch (const StoreAddressError& error) {
        form1.KeepRunsIn(nullptr, machine);
        gui::ShowOkBox(nullptr, gui::kApplicationTitle, std::string(error.what()) + "\rDie Läufe werden nicht gespeichert.", false);
    }
    form1.OfferStoreChoice(choice, DefaultDataFolder(), [&settings](const std::string& address) {
        settings.setValue(kStoreAddressKey, QString::fromStdString(address));
        settings.sync();
    });
    form1.CheckConditionsWith(KernelConditionCheck());
    form1.FormCreate();
    form1.show();
    form1.raise();
    form1.activateWindow();
    const int status = QApplication::exec();
    SetGlMessageSink({});
    return status;
}

}  // namespace tarvok
