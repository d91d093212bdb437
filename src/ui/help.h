#pragma once
// Help on every control: a right click shows the control's fixed text in a popup,
// and the same text is its tooltip and its accessible description. One event
// filter serves all controls.

#include <QHash>
#include <QObject>
#include <QString>

class Platform;
class QPoint;
class QWidget;

struct HelpEntry {
    const char* control;  // object name of the control
    const char* text;
};

// Help entries answering under one popup title.
struct HelpTable {
    const char* title;
    const HelpEntry* entries;
    int count;
};

// A control an operator operates or reads (a button, a field, a list, a graph, a
// table), not a caption or a box that holds controls.
bool IsOperable(const QWidget* w);

class HelpPopups : public QObject {
    Q_OBJECT
  public:
    explicit HelpPopups(Platform& platform) : platform_(platform) {}
    // Installs the help of every table's entries on the control of that name under one
    // of `roots`; returns the names that were not found. Every control an operator
    // operates or reads that has no accessible name gets one from its caption, else
    // from its object name: a screen reader would otherwise read a combo box's current
    // value or nothing.
    QStringList Install(const QList<QWidget*>& roots, const HelpTable* tables, int count);
    // The popup title and text a right click on w shows (empty when w has none).
    QPair<QString, QString> HelpOf(const QObject* w) const { return help_.value(w); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Controls;
    void InstallTable(const Controls& controls, const HelpTable& table, QStringList& missing);
    bool ClickedItself(const QWidget* control, const QPoint& at) const;

    Platform& platform_;
    QHash<const QObject*, QPair<QString, QString>> help_;
};
