// Velmora: the program starts with its splash window and ends with its main window.

#include "app/program.h"
#include "platform/forms/display_check.h"
#include "platform/forms/session_end.h"

#include <QApplication>
#include <QMessageBox>
#include <QThreadPool>

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    // Qt would abort without a display, or wait for ever on one that never answers: say which
    // one could not be opened instead.
    auto display = std::make_unique<platform::forms::DisplayCheck>(argc, argv);
    if (!display->problem().empty()) {
        std::fprintf(stderr, "velmora: no display could be opened: %s\n", display->problem().c_str());
        return 1;
    }
    QApplication application(argc, argv);
    display.reset(); // Qt holds its own connection now: the server is never left without a client
    // Qt splits the drawing of a large picture over its thread pool, starting a thread per core
    // for the first window; one is plenty for windows of this size.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    platform::forms::Forms forms;
    forms.set_on_main_unloaded([] { QApplication::quit(); });
    const platform::forms::SessionEnd session_end(forms);
    try {
        app::register_program(forms);
        forms["Form8"].Show();
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QStringLiteral("Velmora"), QString::fromStdString(e.what()));
        return 1;
    }
    return application.exec();
}
