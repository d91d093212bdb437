#pragma once
// A live number: read by the operator, never typed into, and given a new value with
// every frame shown. A line edit lays its text out (shaping it) for each new value and
// again to paint it, the largest cost of showing a frame; this display keeps the text
// and paints its digits from glyphs looked up once per font. Screen readers find it
// as a read-only text field, as they did the line edit.

#include <QColor>
#include <QRawFont>
#include <QString>
#include <QWidget>
#include <array>

class QPainter;

// A line edit's own room on either side of its text, which every display keeps.
constexpr int DISPLAY_TEXT_MARGIN = 2;

// The look every display shares: its field in a square one-pixel frame, unsmoothed (a
// rounded, smoothed frame costs more to paint than a display's digits).
void PaintDisplayPanel(QPainter& painter, const QRect& rect, const QColor& field,
                       const QColor& frame);
// The frame's colour: a shade darker than the window.
QColor DisplayFrameColour(const QPalette& palette);

class NumberDisplay : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(Qt::Alignment alignment READ alignment WRITE setAlignment)

  public:
    explicit NumberDisplay(QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    Qt::Alignment alignment() const { return alignment_; }
    void setAlignment(Qt::Alignment alignment);

    // The widest text it must show whole sets its least width, above any greatest width
    // its panel gives it: a cut number would read as another number.
    void SetLargestText(const QString& text);
    // A coloured field in a wide coloured frame (the coordinates' colours).
    void SetColours(const QColor& field, const QColor& frame);
    // Where the text goes, inside the frame and the text's margins.
    QRect TextRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    // The glyphs of the characters a number is written with, for the current font.
    struct Digits {
        static constexpr char CHARACTERS[] = "0123456789-";
        QRawFont font;
        std::array<quint32, sizeof(CHARACTERS) - 1> glyph{};
        std::array<qreal, sizeof(CHARACTERS) - 1> advance{};
        bool looked = false;
        bool valid = false;  // the font has them all
    };

    int FrameWidth() const;
    void KeepLeastWidth();
    QSize FromContents(int textWidth, int textHeight) const;
    void LookUpDigits();
    bool PaintDigits(QPainter& painter, const QRect& room);

    QString text_;
    QString largest_;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
    QColor field_;  // invalid: the window's colour
    QColor frame_;  // invalid: a thin frame a shade darker than the window
    Digits digits_;
};
