#include "app/branding.h"

#include <QLabel>
#include <QPixmap>

#include "core/locations.h"

namespace {

struct BrandingLabel {
    const char* name;
    const char* text;
    int left;
    int top;
    int pointSize;
};

// Title, then the three contact lines.
const BrandingLabel LABELS[] = {
    {"LabelBrandTitle", "CHROMIK3-DLS-Scope V4.2", 323, 29, 19},
    {"LabelBrandName", "chromik-scope service", 15, 6, 11},
    {"LabelBrandPhone", "Tel. +00 000 000 00 00", 15, 22, 11},
    {"LabelBrandWeb", "chromik-scope.example.org", 15, 36, 11},
};

}  // namespace

void DrawBrandingBlock(QWidget* banner, const QString& programDir) {
    // White on blue through the palette, which the labels take from the banner: a style
    // sheet would be parsed and applied to each of them at every start.
    QPalette palette = banner->palette();
    palette.setColor(QPalette::Window, QColor(0x00, 0x80, 0xFF));
    palette.setColor(QPalette::WindowText, Qt::white);
    banner->setPalette(palette);
    banner->setAutoFillBackground(true);
    for (const BrandingLabel& b : LABELS) {
        auto* label = new QLabel(QString::fromUtf8(b.text), banner);
        label->setObjectName(b.name);
        QFont font = label->font();
        font.setPointSize(b.pointSize);
        label->setFont(font);
        label->adjustSize();
        label->move(b.left, b.top);
        label->show();
    }
    auto* logo = new QLabel(banner);
    logo->setObjectName("PictureLogo");
    logo->move(325, 6);
    // An installation's data folder first, then the program's own (a build folder).
    const QString file = FindFile(LocateFiles(programDir).dataDirs, LOGO_FILE);
    logo->setPixmap(QPixmap(file));  // null when missing
    logo->adjustSize();
    logo->show();
}
