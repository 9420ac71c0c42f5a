/*
 * Small helpers shared by the grid editors: two dress the window while it is built, two deal with
 * its end. mayDiscard asks before edits are lost, and unload then releases the tracker and the
 * connection.
 */
#include "EditorWindow.h"

#include "DbConnection.h"
#include "EditGrid.h"
#include "ModalSeam.h"
#include "clsGridChange.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace EditorWindow {

void labelGrid(QLabel *label, const QString &labelName, EditGrid *grid, const QString &gridName)
{
    label->setObjectName(labelName);
    // The accessible name is a copy of the label's text at this moment, so the text has to be set
    // before the call.
    label->setBuddy(grid);
    grid->setObjectName(gridName);
    grid->setAccessibleName(label->text());
}

void addButtons(QBoxLayout *row, QPushButton *save, QPushButton *cancel)
{
    save->setObjectName(QStringLiteral("cmdSave"));
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    row->addStretch(1);
    row->addWidget(save);
    row->addWidget(cancel);
}

bool mayDiscard(clsGridChange *tracker)
{
    // Committing first brings a row still being edited into the tracker, so that HasChanged sees
    // it. Without a tracker there is nothing to lose and no question is asked.
    const bool refused = tracker && !tracker->CommitRowChanges();
    return !(refused || (tracker && tracker->HasChanged()))
        || ModalSeam::msgBox(QStringLiteral("Wollen Sie die Änderungen wirklich verwerfen?"), MsgBoxStyle::OKCancel)
        == MsgBoxResult::OK;
}

void unload(std::unique_ptr<clsGridChange> &tracker, DbConnection &connection)
{
    // The editors' destructors come through here, and an exception leaving a destructor would end
    // the program.
    try {
        tracker.reset();
        connection.close();
    } catch (...) {
        // Unloading goes on whatever fails.
    }
}

}
