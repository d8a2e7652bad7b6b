#include "core/draw_generator.h"
#include "core/trial_engine.h"
#include "ui/Unit1.h"
#include "ui/application.h"

#include <QIcon>

#include <exception>

int main(int argc, char* argv[]) {
    corvanel::TApplication application(argc, argv);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/corvanel.png")));

    // The model lives as long as the program, outside the window.
    corvanel::TRunTotals totals;
    corvanel::TDrawGenerator generator;
    try {
        corvanel::TForm1 form(totals, generator, corvanel::SystemSeconds);
        corvanel::Form1 = &form;
        form.show();
        QApplication::exec();
        corvanel::Form1 = nullptr;
    } catch (const std::exception& error) {
        corvanel::Form1 = nullptr;
        corvanel::TApplication::ShowException(error);
    }
    // Closing the window ends the program, whatever state the run was in.
    return 0;
}
