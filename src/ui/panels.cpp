#include "ui/panels.h"

#include <algorithm>
#include <tuple>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollArea>
#include <QSet>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QToolTip>

#include "ui/numberdisplay.h"

namespace {

// Row-colour columns only show a colour: keep them narrow and let the value columns
// take the rest of the width.
void FitColourColumn(QTableWidget* table) {
    QHeaderView* header = table->horizontalHeader();
    const int colour = table->columnCount() - 1;
    header->setSectionResizeMode(colour, QHeaderView::Fixed);
    header->resizeSection(colour, 18);
    header->setStretchLastSection(false);
    if (colour == 1) header->setSectionResizeMode(0, QHeaderView::Stretch);
}

// The tabs' look, on the tab bar alone: a style sheet on the tab widget would style
// every control of every page, which costs at start-up and on every repaint.
constexpr const char* MAIN_TABS_STYLE =
    "QTabBar { font-size: 8pt; } QTabBar::tab { padding: 4px 3px; border: 1px solid #A0A0A0; "
    "background: #E4E4E4; } QTabBar::tab:selected { background: #FFFFFF; font-weight: bold; }";

// The widest text each display must show whole. Most show a 16-bit word, signed or
// not; the scope's times, the counters without an end and the texts are named here.
constexpr const char* LARGEST_WORD = "-32768";
constexpr const char* LARGEST_COUNT = "9999999999";  // a frame counter of a long recording
const struct {
    const char* display;
    const char* largest;
} LARGEST_VALUES[] = {
    {"DispCycleTime", "9999999999"},    {"DispScanFreq", "9999999999"},
    {"DispDeltaX", "9999999999"},       {"DispStatus", "TIMEOUT!"},
    {"DispComPort", "COM255"},          {"DispIpAdress", "255.255.255.255"},
    {"DispFrameCounter", LARGEST_COUNT}, {"DispRecordedValues", LARGEST_COUNT},
};

QString LargestValueOf(const QWidget* display) {
    for (const auto& v : LARGEST_VALUES)
        if (display->objectName() == QLatin1String(v.display)) return v.largest;
    return LARGEST_WORD;
}

QStyleOptionFrame FrameOption(const QLineEdit* display) {
    QStyleOptionFrame option;
    option.initFrom(display);
    option.lineWidth =
        display->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, display);
    option.state |= QStyle::State_ReadOnly;
    option.features = QStyleOptionFrame::None;
    return option;
}

// A display whose text is longer than the field (a file path, a sensor id) shows it
// cut with "…" in the middle and tells the whole text as its tooltip, above its help.
// While it has the focus it scrolls like any field, so the text can be walked and copied.
class CutTextShown : public QObject {
  public:
    explicit CutTextShown(QLineEdit* display) : QObject(display), display_(display) {
        display->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            measuredSize_ = {};
        const bool asked = event->type() == QEvent::ToolTip || event->type() == QEvent::Paint;
        if (!asked || watched != display_ || display_->hasFocus() || !Cut()) return false;
        if (event->type() == QEvent::Paint) {
            Paint();
            return true;
        }
        const QString help = display_->toolTip();
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(),
                           help.isEmpty() ? display_->text() : display_->text() + "\n\n" + help,
                           display_);
        return true;
    }

  private:
    QRect TextRect() const {
        const QStyleOptionFrame option = FrameOption(display_);
        return display_->style()
            ->subElementRect(QStyle::SE_LineEditContents, &option, display_)
            .marginsRemoved(display_->textMargins())
            .adjusted(DISPLAY_TEXT_MARGIN, 0, -DISPLAY_TEXT_MARGIN, 0);
    }

    // Measured again only when the text, the size or the font changed: a live display
    // is repainted for every value it shows.
    bool Cut() const {
        if (display_->size() != measuredSize_) MeasureRoom();
        const QString text = display_->text();
        if (text != measuredText_) {
            measuredText_ = text;
            cut_ = !SurelyFits(text) && display_->fontMetrics().horizontalAdvance(text) > room_;
        }
        return cut_;
    }

    void MeasureRoom() const {
        measuredSize_ = display_->size();
        room_ = TextRect().width();
        widestDigit_ = 0;
        for (QChar c : QStringLiteral("0123456789-"))
            widestDigit_ = std::max(widestDigit_, display_->fontMetrics().horizontalAdvance(c));
        measuredText_.clear();
        cut_ = false;
    }

    // A number no longer than the room holds at its widest digit fits without laying it
    // out (with a pixel a character to spare, for any spacing between the digits).
    bool SurelyFits(const QString& text) const {
        const bool number = std::all_of(text.begin(), text.end(), [](QChar c) {
            return c.isDigit() || c == QLatin1Char('-');
        });
        return number && text.size() * (widestDigit_ + 1) <= room_;
    }

    void Paint() const {
        QPainter painter(display_);
        const QStyleOptionFrame option = FrameOption(display_);
        display_->style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, display_);
        const QRect room = TextRect();
        painter.setPen(display_->palette().color(QPalette::Text));
        painter.drawText(
            room, static_cast<int>(QStyle::visualAlignment(display_->layoutDirection(),
                                                           display_->alignment()) |
                                   Qt::AlignVCenter),
            display_->fontMetrics().elidedText(display_->text(), Qt::ElideMiddle, room.width()));
    }

    QLineEdit* display_;
    mutable QString measuredText_;
    mutable QSize measuredSize_;
    mutable int room_ = 0;
    mutable int widestDigit_ = 0;
    mutable bool cut_ = false;
};

// A text display's frame drawn as the number displays draw theirs.
class DisplayFrameStyle : public QProxyStyle {
  public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element != PE_PanelLineEdit) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        const QPalette& palette = option->palette;
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
        if (frame && frame->lineWidth <= 0) {
            painter->fillRect(option->rect, palette.base());
            return;
        }
        PaintDisplayPanel(*painter, option->rect, palette.color(QPalette::Base),
                          option->state & State_HasFocus ? palette.highlight().color()
                                                         : DisplayFrameColour(palette));
    }

    // One for every display of the program, deleted with the application.
    static QStyle* Instance() {
        static QPointer<DisplayFrameStyle> style;
        if (!style) {
            style = new DisplayFrameStyle;
            style->setParent(qApp);
        }
        return style;
    }
};

// A field the operator cannot type into: drawn on the window's colour like a display,
// never narrower than its largest value (a cut number would read as another number).
void ShowAsDisplay(QLineEdit* display) {
    display->setStyle(DisplayFrameStyle::Instance());
    QPalette palette = display->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    display->setPalette(palette);
    // Filled with its own colour a display is opaque: a new value repaints the display
    // alone, not every panel behind it as well.
    display->setAutoFillBackground(true);
    const QString largest = LargestValueOf(display);
    const QMargins m = display->textMargins();
    const QSize text(display->fontMetrics().horizontalAdvance(largest) + 2 * DISPLAY_TEXT_MARGIN +
                         m.left() + m.right(),
                     display->fontMetrics().height());
    const QStyleOptionFrame option = FrameOption(display);
    display->setMinimumWidth(
        display->style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, display).width());
    new CutTextShown(display);
}

// Widgets Qt builds from parts take the focus as one stop; their parts come along.
bool IsControl(const QWidget* w) {
    return qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QTabBar*>(w) ||
           (qobject_cast<const QAbstractScrollArea*>(w) && !qobject_cast<const QScrollArea*>(w));
}

// The controls of a panel in the order an operator reads them: the items of each
// layout in their places (a grid by row, then column; a form by row, label first;
// a box along its direction), nested layouts and containers where they stand.
class ReadingOrder {
  public:
    QList<QWidget*> stops;

    void Add(QWidget* w) {
        if (w->isWindow() && !stops.isEmpty()) return;  // popups order their own controls
        if (seen_.contains(w)) return;
        seen_.insert(w);
        const bool leaf = IsControl(w) || w->findChildren<QWidget*>().isEmpty();
        if (leaf) {
            if (w->focusPolicy() & Qt::TabFocus) stops << w;
            return;
        }
        if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
            stops << tabs->tabBar();
            for (int i = 0; i < tabs->count(); ++i) Add(tabs->widget(i));
            return;
        }
        if (auto* area = qobject_cast<QScrollArea*>(w)) {
            if (area->widget()) Add(area->widget());
            return;
        }
        if (w->layout()) Add(w->layout());
        // Children outside any layout, in the order they were made.
        for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!child->isWindow()) Add(child);
    }

  private:
    struct Placed {
        int row, column;
        QLayoutItem* item;
    };

    void Add(QLayout* layout) {
        QList<Placed> items;
        for (int i = 0; i < layout->count(); ++i) items.append({0, i, layout->itemAt(i)});
        if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
            for (int i = 0; i < grid->count(); ++i) {
                int rowSpan = 0, columnSpan = 0;
                grid->getItemPosition(i, &items[i].row, &items[i].column, &rowSpan, &columnSpan);
            }
        } else if (auto* form = qobject_cast<QFormLayout*>(layout)) {
            for (int i = 0; i < form->count(); ++i) {
                QFormLayout::ItemRole role{};
                form->getItemPosition(i, &items[i].row, &role);
                items[i].column = role == QFormLayout::FieldRole ? 1 : 0;
            }
        } else if (auto* box = qobject_cast<QBoxLayout*>(layout);
                   box && (box->direction() == QBoxLayout::RightToLeft ||
                           box->direction() == QBoxLayout::BottomToTop)) {
            std::reverse(items.begin(), items.end());
        }
        std::stable_sort(items.begin(), items.end(), [](const Placed& a, const Placed& b) {
            return std::tie(a.row, a.column) < std::tie(b.row, b.column);
        });
        for (const Placed& p : items) {
            if (QWidget* w = p.item->widget()) Add(w);
            if (QLayout* l = p.item->layout()) Add(l);
        }
    }

    QSet<QWidget*> seen_;
};

// Tab walks a panel in reading order; a text box or a table passes Tab on.
void SetReadingTabOrder(QWidget* panel) {
    ReadingOrder order;
    order.Add(panel);
    for (int i = 1; i < order.stops.size(); ++i)
        QWidget::setTabOrder(order.stops[i - 1], order.stops[i]);
    for (QPlainTextEdit* box : panel->findChildren<QPlainTextEdit*>()) box->setTabChangesFocus(true);
    // Tab leaves a table too; its cells are walked with the arrow keys.
    for (QAbstractItemView* table : panel->findChildren<QAbstractItemView*>())
        table->setTabKeyNavigation(false);
    // A page that scrolls follows the focus of its controls; it is no stop of its own.
    for (QScrollArea* area : panel->findChildren<QScrollArea*>()) area->setFocusPolicy(Qt::NoFocus);
}

}  // namespace

Panels::Panels(QWidget* mainWindow) : mainp(mainWindow) {
    mainUi.setupUi(mainp);
    mainUi.TabMain1->tabBar()->setStyleSheet(MAIN_TABS_STYLE);
    for (QTableWidget* t :
         {mainUi.GridCtt, mainUi.EditGridGroups, mainUi.EditGridHold, mainUi.GridSpecification})
        FitColourColumn(t);
    for (QWidget* child :
         {&datap.widget, &graphp.widget, &teachp1.widget, &teachp2.widget, &scopep.widget})
        mainUi.ChildArea->addWidget(child);
    passwordp.widget.setParent(mainp, Qt::Dialog);
    // The child panels and the password popup are inside the main window.
    for (QWidget* window : {mainp, &colbigp.widget, &grpbigp.widget}) {
        for (QLineEdit* field : window->findChildren<QLineEdit*>())
            if (field->isReadOnly()) ShowAsDisplay(field);
        for (NumberDisplay* number : window->findChildren<NumberDisplay*>())
            number->SetLargestText(LargestValueOf(number));
    }
    for (QWidget* window : {mainp, &colbigp.widget, &grpbigp.widget,
                            static_cast<QWidget*>(&passwordp.widget)})
        SetReadingTabOrder(window);
}

void Panels::ShowChildPanel(QWidget* p) {
    if (mainUi.ChildArea->indexOf(p) < 0) p = &datap.widget;
    mainUi.ChildArea->setCurrentWidget(p);
}

QList<QWidget*> Panels::All() {
    return {mainp,          &datap.widget,   &graphp.widget,  &teachp1.widget,  &teachp2.widget,
            &scopep.widget, &colbigp.widget, &grpbigp.widget, &passwordp.widget};
}
