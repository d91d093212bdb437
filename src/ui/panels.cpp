#include "ui/panels.h"

#include <QHeaderView>
#include <QTabBar>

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
}

void Panels::ShowChildPanel(QWidget* p) {
    if (mainUi.ChildArea->indexOf(p) < 0) p = &datap.widget;
    mainUi.ChildArea->setCurrentWidget(p);
}

QList<QWidget*> Panels::All() {
    return {mainp,          &datap.widget,   &graphp.widget,  &teachp1.widget,  &teachp2.widget,
            &scopep.widget, &colbigp.widget, &grpbigp.widget, &passwordp.widget};
}
