#include "ui/help.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTabWidget>
#include <QTextDocumentFragment>
#include <QWidget>

#include "ui/platform.h"

namespace {

// Captions are written for the eye: "&Send", "<b>Gain:</b>". A screen reader wants
// the plain words without the mnemonic marker or the colon that leads to the field.
QString PlainCaption(QString text) {
    if (Qt::mightBeRichText(text)) text = QTextDocumentFragment::fromHtml(text).toPlainText();
    QString plain;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;  // "&&" keeps one '&'
        else if (text[i] == u'&')
            continue;
        plain += text[i];
    }
    plain = plain.simplified();
    while (plain.endsWith(u':')) plain = plain.chopped(1).trimmed();
    return plain;
}

QString TextOfLabel(const QWidget* label) {
    if (!label) return {};
    if (auto* l = qobject_cast<const QLabel*>(label)) return PlainCaption(l->text());
    if (auto* b = qobject_cast<const QAbstractButton*>(label)) return PlainCaption(b->text());
    return {};
}

// The label that names `control` in the layouts of its parent (nested inside boxes and
// grids): its form row's label, the label left of it in a grid row, or the label
// just before it in a row of controls.
QString LabelBeside(const QLayout* layout, const QWidget* control) {
    if (!layout) return {};
    auto* field = const_cast<QWidget*>(control);
    if (auto* form = qobject_cast<const QFormLayout*>(layout))
        if (QWidget* label = form->labelForField(field)) return TextOfLabel(label);
    if (const int index = layout->indexOf(field); index >= 0) {
        QLayoutItem* before = nullptr;
        if (auto* grid = qobject_cast<const QGridLayout*>(layout)) {
            int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
            grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
            if (column > 0) before = grid->itemAtPosition(row, column - 1);
        } else if (qobject_cast<const QBoxLayout*>(layout) && index > 0) {
            before = layout->itemAt(index - 1);
        }
        return before ? TextOfLabel(qobject_cast<QLabel*>(before->widget())) : QString();
    }
    for (int i = 0; i < layout->count(); ++i)
        if (QString text = LabelBeside(layout->itemAt(i)->layout(), control); !text.isEmpty())
            return text;
    return {};
}

// The labels of the roots' windows that name a buddy, by their buddy, in the order of
// the window: gathered once, not searched for every control that is named.
using BuddyLabels = QHash<const QWidget*, QList<const QLabel*>>;

BuddyLabels LabelsByBuddy(const QList<QWidget*>& roots) {
    QList<const QWidget*> windows;
    for (const QWidget* root : roots)
        if (!windows.contains(root->window())) windows << root->window();
    BuddyLabels labels;
    for (const QWidget* window : windows)
        for (const QLabel* label : window->findChildren<QLabel*>())
            if (label->buddy()) labels[label->buddy()] << label;
    return labels;
}

// What the control says about itself on screen, or what names it from beside it.
QString Caption(const QWidget* control, const BuddyLabels& labelsByBuddy) {
    QString caption;
    if (auto* button = qobject_cast<const QAbstractButton*>(control))
        caption = PlainCaption(button->text());
    else if (auto* group = qobject_cast<const QGroupBox*>(control))
        caption = PlainCaption(group->title());
    if (!caption.isEmpty()) return caption;
    for (const QLabel* label : labelsByBuddy.value(control))
        if (label->window() == control->window())
            if (caption = TextOfLabel(label); !caption.isEmpty()) return caption;
    if (control->parentWidget()) return LabelBeside(control->parentWidget()->layout(), control);
    return {};
}

// Splits "RawDelta" into "Raw Delta", "MinMaxRGB0" into "Min Max RGB 0". "2D" and
// "3D" stay whole: "2 D" would be read out as two unrelated tokens.
QStringList Words(const QString& s) {
    QStringList words;
    QString word;
    bool dimension = false;  // word is a "2D"/"3D"
    auto flush = [&] {
        if (!word.isEmpty()) words << word;
        word.clear();
    };
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        const QChar prev = i > 0 ? s[i - 1] : QChar();
        const QChar next = i + 1 < s.size() ? s[i + 1] : QChar();
        bool split = false;
        if (c.isDigit()) {
            split = !prev.isDigit();
        } else if (c == u'D' && prev.isDigit() && !next.isLower()) {
            dimension = true;
        } else if (c.isUpper()) {
            split =
                dimension || prev.isLower() || prev.isDigit() || (prev.isUpper() && next.isLower());
        } else {
            split = prev.isDigit();
        }
        if (split) {
            flush();
            dimension = false;
        }
        word += c;
    }
    flush();
    return words;
}

// Controls without a caption are named by their object name: its prefix tells
// what kind of control it is, the rest what it is about.
QString RoleName(const QString& objectName) {
    // Longer prefixes first so "EditGrid" is not taken for "Edit".
    static const struct {
        const char* prefix;
        const char* role;
    } ROLES[] = {
        {"EditGrid", "table"},  {"Disp", "display"},      {"Edit", "input"},   {"Button", "button"},
        {"Select", "selector"}, {"String", "text field"}, {"Grid", "table"},   {"Led", "indicator"},
        {"Slide", "slider"},    {"Graph", "graph"},       {"Deco", "picture"}, {"Text", "text"},
        {"Tab", "tabs"},
    };
    for (const auto& r : ROLES) {
        const QString prefix = QString::fromLatin1(r.prefix);
        // "Tab" must not take "TableView": the prefix ends where a new word starts.
        if (!objectName.startsWith(prefix) ||
            (objectName.size() > prefix.size() && objectName[prefix.size()].isLower()))
            continue;
        QStringList words = Words(objectName.mid(prefix.size()));
        words << QString::fromLatin1(r.role);
        return words.join(u' ');
    }
    return objectName;
}

// Qt builds parts into some controls (a spin box's text field, a scroll area's
// viewport, a tab control's tab bar): they carry no name or a "qt_" one. Every other
// widget comes from a panel and is a control of its own.
bool IsPanelControl(const QWidget* w) {
    const QString name = w->objectName();
    return !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
}

// Screen readers and UI automation find the control by its name and read the same
// help the tooltip shows.
void SetAccessibleName(QWidget* control, const BuddyLabels& labelsByBuddy) {
    if (!control->accessibleName().isEmpty()) return;
    QString name = qobject_cast<QTabWidget*>(control) ? QString() : Caption(control, labelsByBuddy);
    if (name.isEmpty()) name = RoleName(control->objectName());
    control->setAccessibleName(name);
    // Typing happens in an editable combo's own text field: it answers to the same name.
    if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->lineEdit())
        if (combo->lineEdit()->accessibleName().isEmpty())
            combo->lineEdit()->setAccessibleName(name);
}

void SetAccessibleText(QWidget* control, const QString& help, const BuddyLabels& labelsByBuddy) {
    SetAccessibleName(control, labelsByBuddy);
    control->setAccessibleDescription(help);
}

}  // namespace

// What an operator operates or reads, as opposed to captions and the boxes and pages
// that hold them.
bool IsOperable(const QWidget* w) {
    if (!IsPanelControl(w)) return false;
    if (qobject_cast<const QScrollArea*>(w)) return false;
    for (const char* kind : {"QAbstractButton", "QAbstractSpinBox", "QComboBox", "QLineEdit",
                             "QAbstractSlider", "QAbstractScrollArea", "QTabWidget",
                             "QProgressBar", "QCustomPlot", "NumberDisplay"})
        if (w->inherits(kind)) return true;
    return false;
}

// The widgets under the roots, each once (a root inside another one is walked with
// it), by their names and with the labels that name them: the panels are walked once
// for all tables instead of once for every table and again for the names.
struct HelpPopups::Controls {
    QList<QWidget*> widgets;
    QHash<QString, QWidget*> named;
    BuddyLabels labelsByBuddy;

    explicit Controls(const QList<QWidget*>& roots) : labelsByBuddy(LabelsByBuddy(roots)) {
        for (QWidget* root : roots) {
            if (InsideAnother(root, roots)) continue;
            widgets << root << root->findChildren<QWidget*>();
        }
        for (QWidget* w : widgets)
            if (!named.contains(w->objectName())) named.insert(w->objectName(), w);
    }

    static bool InsideAnother(const QObject* root, const QList<QWidget*>& roots) {
        for (const QObject* up = root->parent(); up; up = up->parent())
            if (roots.contains(up)) return true;
        return false;
    }
};

QStringList HelpPopups::Install(const QList<QWidget*>& roots, const HelpTable* tables, int count) {
    const Controls controls(roots);
    QStringList missing;
    for (int t = 0; t < count; ++t) InstallTable(controls, tables[t], missing);
    for (QWidget* w : controls.widgets)
        if (IsOperable(w)) SetAccessibleName(w, controls.labelsByBuddy);
    return missing;
}

void HelpPopups::InstallTable(const Controls& controls, const HelpTable& table,
                              QStringList& missing) {
    for (int i = 0; i < table.count; ++i) {
        const HelpEntry& entry = table.entries[i];
        QWidget* control = controls.named.value(entry.control);
        if (!control) {
            missing << entry.control;
            continue;
        }
        QList<QWidget*> targets{control};
        // A tab control is clicked on its tab bar.
        if (auto* tabs = qobject_cast<QTabWidget*>(control)) targets << tabs->tabBar();
        // A plain container (a group of displays) answers for all of its parts.
        if (control->metaObject() == &QWidget::staticMetaObject)
            targets << control->findChildren<QWidget*>();
        // An editable combo box and a spin box are clicked on their text field, which
        // would otherwise open its own edit menu.
        if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->lineEdit())
            targets << combo->lineEdit();
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(control))
            if (auto* field = spin->findChild<QLineEdit*>()) targets << field;
        const QString text = QString::fromUtf8(entry.text);
        SetAccessibleText(control, text.trimmed(), controls.labelsByBuddy);
        for (QWidget* target : targets) {
            help_.insert(target, {table.title, text});
            target->setToolTip(text.trimmed());
            target->setContextMenuPolicy(Qt::DefaultContextMenu);
            target->installEventFilter(this);
        }
    }
}

bool HelpPopups::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ContextMenu) return false;
    const auto it = help_.constFind(watched);
    if (it == help_.constEnd()) return false;
    if (!ClickedItself(static_cast<QWidget*>(watched),
                       static_cast<QContextMenuEvent*>(event)->pos()))
        return false;
    platform_.Message(it->first, it->second);
    return true;
}

// A right click that the widget below the pointer does not take travels on to its
// parents. A control's help answers clicks on itself, on the parts Qt builds into it
// and on children with help (a group's displays), not on a control without help inside
// it: else every label on a tab page would show the tab control's help, and that modal
// popup would swallow the rest of a right double click.
bool HelpPopups::ClickedItself(const QWidget* control, const QPoint& at) const {
    for (const QWidget* w = control->childAt(at); w && w != control; w = w->parentWidget())
        if (IsPanelControl(w) && !help_.contains(w)) return false;
    return true;
}
