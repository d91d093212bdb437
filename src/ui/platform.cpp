/*
 * Supplies the program's clock readings, a wait cursor held for a scope, and the Qt dialogs
 * through which the program talks to the user: message, yes/no question, text prompt, colour, file
 * and printer choice. Each dialog is modal on parent_ and holds a guard that reactivates parent_
 * once the dialog call has returned. Cancelling gives an empty optional, an empty FileChoice or
 * false.
 */
#include "ui/platform.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <chrono>

double Platform::Seconds() const {
    using namespace std::chrono;
    // The steady clock never goes back when the wall clock is set, so the difference between two
    // readings is elapsed seconds; a single reading means nothing.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Qt stacks override cursors, so nested BusyCursors each push one and each destructor pops only
// its own.
BusyCursor::BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

BusyCursor::~BusyCursor() { QApplication::restoreOverrideCursor(); }

QDateTime Platform::Now() const { return QDateTime::currentDateTime(); }

namespace {

// Closing a popup does not always give the window below it back the keyboard (not
// without a window manager, for one), and the command bar's F9 to F12 would go nowhere.
class ReturnFocusOnClose {
  public:
    explicit ReturnFocusOnClose(QWidget* window) : window_(window) {}
    // The guard is declared before the dialog call, so this runs after the call returns on every
    // path.
    ~ReturnFocusOnClose() {
        if (window_) window_->activateWindow();
    }
    ReturnFocusOnClose(const ReturnFocusOnClose&) = delete;
    ReturnFocusOnClose& operator=(const ReturnFocusOnClose&) = delete;

  private:
    QWidget* window_;
};

}  // namespace

void QtPlatform::Message(const QString& title, const QString& text) {
    const ReturnFocusOnClose back(parent_);
    QMessageBox::information(parent_, title, text);
}

bool QtPlatform::Confirm(const QString& title, const QString& text) {
    const ReturnFocusOnClose back(parent_);
    // Any answer but Yes gives false.
    return QMessageBox::question(parent_, title, text) == QMessageBox::Yes;
}

std::optional<QString> QtPlatform::Prompt(const QString& title, const QString& text,
                                          int maxChars) {
    const ReturnFocusOnClose back(parent_);
    QInputDialog dialog(parent_);
    dialog.setWindowTitle(title);
    dialog.setLabelText(text);
    dialog.setInputMode(QInputDialog::TextInput);
    // Without a line edit found, the prompt takes text of any length.
    if (auto* field = dialog.findChild<QLineEdit*>()) field->setMaxLength(maxChars);
    // An accepted empty field returns an empty string, not nullopt.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue();
}

std::optional<uint32_t> QtPlatform::SelectColour(const QString& title, uint32_t initial) {
    const ReturnFocusOnClose back(parent_);
    // Qt's own dialogs here and for files: while a desktop's (GTK's) one is open, GLib's
    // loop would run in place of the program's (see UseQtEventDispatcher).
    const QColor colour = QColorDialog::getColor(QColor::fromRgb(initial), parent_, title,
                                                 QColorDialog::DontUseNativeDialog);
    if (!colour.isValid()) return std::nullopt;
    // rgb() includes alpha: 0xFF336699 is masked to 0x336699.
    return colour.rgb() & 0xFFFFFF;
}

FileChoice QtPlatform::SelectFile(const FileRequest& request) {
    const ReturnFocusOnClose back(parent_);
    // A catch-all second filter lets any file be picked, e.g. "Logs (*.log)" becomes "Logs
    // (*.log);;*".
    const QString filter = request.filter + ";;*";
    const QString path =
        request.forWriting
            ? QFileDialog::getSaveFileName(
                  parent_, request.title, request.startPath, filter, nullptr,
                  QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite)
            : QFileDialog::getOpenFileName(parent_, request.title, request.startPath, filter,
                                           nullptr, QFileDialog::DontUseNativeDialog);
    if (path.isEmpty()) return {};
    // The save dialog does not ask before overwriting, so Existing tells the caller the chosen
    // path already names a file.
    return {QFileInfo::exists(path) ? FileChoice::Existing : FileChoice::New, path};
}

bool QtPlatform::ChoosePrinter(QPrinter& printer) {
    const ReturnFocusOnClose back(parent_);
    QPrintDialog dialog(&printer, parent_);
    return dialog.exec() == QDialog::Accepted;
}
