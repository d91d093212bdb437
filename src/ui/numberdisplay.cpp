/*
 * Shows a live value in a framed field that sizes itself like a read-only line edit. setText
 * stores the value, repaints and reports the change to screen readers. paintEvent fills the frame
 * and field, then PaintDigits draws the text from glyphs cached per font, falling back to elided
 * drawText for any other character or too little room. A font change clears the cache and resets
 * the least width. An accessibility factory, installed on first construction, presents each
 * display as read-only text whose character rectangles follow the same alignment as painting.
 */
#include "ui/numberdisplay.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QEvent>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// A line edit's room between its frame and its text (DISPLAY_TEXT_MARGIN across), kept so
// the panels lay out as before.
constexpr int VERTICAL_MARGIN = 1;
// Frame width when SetColours gave a valid frame colour; FrameWidth returns it in place of the
// style's metric, so TextRect and the size hints shrink by it too.
constexpr int COLOURED_FRAME = 2;
// Sizes the fixed glyph and position arrays in PaintDigits, so drawing digits needs no allocation
// per paint.
constexpr int LONGEST_DIGIT_RUN = 24;  // longer texts are drawn as text

// Where a text of this width starts in the room, as a line edit places it: a pixel
// kept free after it.
qreal AlignedLeft(const NumberDisplay& display, const QRect& room, qreal width) {
    // Example: width 100.4 gives used 101; right-aligned in a room whose right() is 120 the text
    // starts at 19, centred in a room 120 wide starting at 4 it starts at 4 + 9.
    const int used = qRound(width) + 1;
    // visualAlignment swaps left and right under a right-to-left layout, so AlignLeft then starts
    // at the room's right edge.
    const Qt::Alignment a = QStyle::visualAlignment(display.layoutDirection(), display.alignment());
    if (a & Qt::AlignRight) return room.right() - used;
    if (a & Qt::AlignHCenter) return room.left() - (used - room.width()) / 2;
    return room.left();
}

// The baseline of a line of text in the room, centred as a line edit centres it.
int Baseline(const QFontMetrics& fm, const QRect& room) {
    // Example: room top 3, height 16, font height 14, ascent 11 gives 3 + 1 + 11 = 15; the +1
    // rounds an odd leftover downward.
    return room.top() + (room.height() - fm.height() + 1) / 2 + fm.ascent();
}

// Read-only editable-text role with a text interface, so screen readers read the value and can
// query characters.
class AccessibleNumberDisplay : public QAccessibleWidget, public QAccessibleTextInterface {
  public:
    explicit AccessibleNumberDisplay(NumberDisplay* display)
        : QAccessibleWidget(display, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        // Only the text interface is served here; every other interface type goes to
        // QAccessibleWidget.
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override {
        // The value is the shown text; name and description come from the widget as set elsewhere.
        return t == QAccessible::Value ? Text() : QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        return s;
    }

    // Nothing is selected and there is no edit cursor: the operator only reads it.
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    void scrollToSubstring(int, int) override {}

    // Out-of-range offsets are clamped rather than rejected: for "123", (2, 10) gives "3" and (5,
    // 1) gives "".
    QString text(int start, int end) const override {
        const QString all = Text();
        start = std::clamp(start, 0, static_cast<int>(all.size()));
        end = std::clamp(end, start, static_cast<int>(all.size()));
        return all.mid(start, end - start);
    }
    int characterCount() const override { return static_cast<int>(Text().size()); }

    // The left edge is where painting starts the whole text plus the advance of the characters
    // before offset; an offset outside the text gives an empty rect.
    QRect characterRect(int offset) const override {
        const QString all = Text();
        if (offset < 0 || offset >= all.size()) return {};
        const QFontMetrics fm = Display()->fontMetrics();
        const QRect room = Display()->TextRect();
        const int left = qRound(AlignedLeft(*Display(), room, fm.horizontalAdvance(all))) +
                         fm.horizontalAdvance(all.left(offset));
        const QRect local(left, room.top(), fm.horizontalAdvance(all.at(offset)), room.height());
        return QRect(Display()->mapToGlobal(local.topLeft()), local.size());
    }

    // Linear scan over characterRect; -1 when the point lies on no character.
    int offsetAtPoint(const QPoint& point) const override {
        for (int i = 0; i < characterCount(); ++i)
            if (characterRect(i).contains(point)) return i;
        return -1;
    }

    // One run spanning the whole text with no attributes.
    QString attributes(int, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return {};
    }

  private:
    NumberDisplay* Display() const { return static_cast<NumberDisplay*>(widget()); }
    QString Text() const { return Display()->text(); }
};

// Only NumberDisplay objects get this interface; nullptr lets Qt ask its other factories.
QAccessibleInterface* AccessibleInterfaceOf(const QString&, QObject* object) {
    auto* display = qobject_cast<NumberDisplay*>(object);
    return display ? new AccessibleNumberDisplay(display) : nullptr;
}

}  // namespace

// The one-pixel pen draws the rect's right and bottom edges one pixel outside it, hence the -1
// adjustment; save and restore keep the caller's pen.
void PaintDisplayPanel(QPainter& painter, const QRect& rect, const QColor& field,
                       const QColor& frame) {
    painter.fillRect(rect, field);
    painter.save();
    painter.setPen(frame);
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.restore();
}

QColor DisplayFrameColour(const QPalette& palette) {
    // darker(140) divides the window colour's brightness by 1.4.
    return palette.color(QPalette::Window).darker(140);
}

NumberDisplay::NumberDisplay(QWidget* parent) : QWidget(parent) {
    // The function-local static runs the comma expression once, so the factory is installed with
    // the first display and never again.
    static const bool accessible = (QAccessible::installFactory(AccessibleInterfaceOf), true);
    Q_UNUSED(accessible);
    // It paints every pixel it covers: a new value repaints it alone, not what is behind.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Fixed vertically so the height stays at sizeHint; the LineEdit control type lets the style
    // space it as it spaces line edits.
    setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed, QSizePolicy::LineEdit));
    setFocusPolicy(Qt::NoFocus);
}

void NumberDisplay::setText(const QString& text) {
    // An unchanged value costs neither a repaint nor an accessibility event, though it is set with
    // every frame.
    if (text == text_) return;
    const QString old = std::exchange(text_, text);
    update();
    if (QAccessible::isActive()) {
        // Reports the whole old text replaced by the new one from position 0.
        QAccessibleTextUpdateEvent event(this, 0, old, text_);
        QAccessible::updateAccessibility(&event);
    }
}

void NumberDisplay::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update();
}

void NumberDisplay::SetLargestText(const QString& text) {
    largest_ = text;
    KeepLeastWidth();
}

// Set as the least width, not only hinted: a layout keeps a widget's least width above
// its greatest.
void NumberDisplay::KeepLeastWidth() {
    // Without a largest text the least width is left alone; updateGeometry still makes the layout
    // ask for the hints again.
    if (!largest_.isEmpty()) setMinimumWidth(minimumSizeHint().width());
    updateGeometry();
}

void NumberDisplay::SetColours(const QColor& field, const QColor& frame) {
    if (field == field_ && frame == frame_) return;
    field_ = field;
    frame_ = frame;
    // A valid frame colour changes FrameWidth, and with it the least width.
    KeepLeastWidth();
    update();
}

int NumberDisplay::FrameWidth() const {
    if (frame_.isValid()) return COLOURED_FRAME;
    QStyleOptionFrame option;
    option.initFrom(this);
    return style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
}

QRect NumberDisplay::TextRect() const {
    const int frame = FrameWidth();
    // Example: a coloured frame of 2 insets the text by 4 on each side and 3 at top and bottom.
    return rect().adjusted(frame + DISPLAY_TEXT_MARGIN, frame + VERTICAL_MARGIN,
                           -frame - DISPLAY_TEXT_MARGIN, -frame - VERTICAL_MARGIN);
}

// The sizes a read-only line edit asks for, so the panels keep their layout.
QSize NumberDisplay::FromContents(int textWidth, int textHeight) const {
    QStyleOptionFrame option;
    option.initFrom(this);
    option.lineWidth = FrameWidth();
    option.state |= QStyle::State_ReadOnly;
    option.features = QStyleOptionFrame::None;
    return style()->sizeFromContents(
        QStyle::CT_LineEdit, &option,
        QSize(textWidth + 2 * DISPLAY_TEXT_MARGIN, textHeight + 2 * VERTICAL_MARGIN), this);
}

QSize NumberDisplay::sizeHint() const {
    ensurePolished();
    const QFontMetrics fm = fontMetrics();
    // About 17 average characters wide and at least 14 pixels of text height.
    return FromContents(fm.horizontalAdvance(QLatin1Char('x')) * 17, std::max(fm.height(), 14));
}

QSize NumberDisplay::minimumSizeHint() const {
    ensurePolished();
    const QFontMetrics fm = fontMetrics();
    // With no largest text, room for one character at the font's widest.
    const int width = largest_.isEmpty() ? fm.maxWidth() : fm.horizontalAdvance(largest_);
    return FromContents(width, fm.height());
}

void NumberDisplay::changeEvent(QEvent* event) {
    // Clearing digits_ resets looked, so the next paint looks up glyphs for the new font; a style
    // change affects only the frame and size.
    if (event->type() == QEvent::FontChange) digits_ = {};
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        KeepLeastWidth();
    QWidget::changeEvent(event);
}

// The value can be copied, as from any text field.
void NumberDisplay::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    // The lambda reads text_ when the action fires; exec blocks until the menu closes.
    menu.addAction(tr("&Copy"), this, [this] { QGuiApplication::clipboard()->setText(text_); });
    menu.exec(event->globalPos());
}

void NumberDisplay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor window = palette().color(QPalette::Window);
    const QRect all = rect();
    // A coloured frame is the whole rect in the frame colour with the field painted over it, inset
    // by COLOURED_FRAME.
    if (frame_.isValid()) {
        painter.fillRect(all, frame_);
        painter.fillRect(
            all.adjusted(COLOURED_FRAME, COLOURED_FRAME, -COLOURED_FRAME, -COLOURED_FRAME),
            field_.isValid() ? field_ : window);
    } else {
        PaintDisplayPanel(painter, all, field_.isValid() ? field_ : window,
                          DisplayFrameColour(palette()));
    }
    const QRect room = TextRect();
    painter.setPen(palette().color(QPalette::Text));
    if (PaintDigits(painter, room)) return;
    const QFontMetrics fm = fontMetrics();
    // ElideMiddle keeps both ends of the text, clipped to the room.
    const QString shown = fm.elidedText(text_, Qt::ElideMiddle, room.width());
    painter.setClipRect(room);
    painter.drawText(
        QPointF(AlignedLeft(*this, room, fm.horizontalAdvance(shown)), Baseline(fm, room)), shown);
}

void NumberDisplay::LookUpDigits() {
    // looked is set before any early return, so a font lacking the digits is not retried until the
    // font changes.
    digits_ = {};
    digits_.looked = true;
    digits_.font = QRawFont::fromFont(font());
    if (!digits_.font.isValid()) return;
    const QList<quint32> glyphs =
        digits_.font.glyphIndexesForString(QLatin1String(Digits::CHARACTERS));
    // One glyph per character of CHARACTERS is required, or valid stays false.
    if (glyphs.size() != static_cast<qsizetype>(digits_.glyph.size())) return;
    const QList<QPointF> advances = digits_.font.advancesForGlyphIndexes(glyphs);
    for (size_t i = 0; i < digits_.glyph.size(); ++i) {
        // Glyph index 0 is the font's missing-glyph marker.
        if (glyphs[i] == 0) return;  // the font has no such digit
        digits_.glyph[i] = glyphs[i];
        digits_.advance[i] = advances.value(i).x();
    }
    digits_.valid = true;
}

// A number drawn from its glyphs, without laying it out; false leaves it to drawText
// (another character, a font without the digits, or no room).
bool NumberDisplay::PaintDigits(QPainter& painter, const QRect& room) {
    // Empty text or text longer than the arrays goes to drawText.
    if (text_.isEmpty() || text_.size() > LONGEST_DIGIT_RUN) return false;
    if (!digits_.looked) LookUpDigits();
    if (!digits_.valid) return false;
    std::array<quint32, LONGEST_DIGIT_RUN> glyphs{};
    std::array<QPointF, LONGEST_DIGIT_RUN> positions{};
    qreal width = 0;
    for (qsizetype i = 0; i < text_.size(); ++i) {
        const char16_t c = text_.at(i).unicode();
        // c != 0 keeps strchr from matching the string's terminator; c < 128 keeps the narrowing
        // to char within ASCII. The found position indexes glyph and advance alike.
        const char* found = c != 0 && c < 128 ? std::strchr(Digits::CHARACTERS, c) : nullptr;
        if (!found) return false;
        const size_t k = static_cast<size_t>(found - Digits::CHARACTERS);
        glyphs[i] = digits_.glyph[k];
        // Positions are relative to the run's origin on the baseline; x adds up the cached
        // advances with no kerning.
        positions[i] = {width, 0};
        width += digits_.advance[k];
    }
    // Example: digits 40.4 wide need 41 pixels, so a room 40 wide falls back to elided text.
    if (qRound(width) + 1 > room.width()) return false;  // the line edit's free pixel too
    QGlyphRun run;
    run.setRawFont(digits_.font);
    run.setRawData(glyphs.data(), positions.data(), static_cast<int>(text_.size()));
    painter.drawGlyphRun(QPointF(AlignedLeft(*this, room, width), Baseline(fontMetrics(), room)),
                         run);
    return true;
}
