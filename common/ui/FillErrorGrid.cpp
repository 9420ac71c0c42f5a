#include "FillErrorGrid.h"

#include "DataGrid.h"
#include "DeliveryStatusText.h"
#include "Procedure.h"
#include "Recordset.h"
#include "modDatabase.h"

namespace {

// A shown text holding the separator would push the following fields into the wrong columns:
// the separator shows as a blank. Status texts too, since a status stored as text is shown as is.
QString shownText(QString text, const QString &separator)
{
    if (!separator.isEmpty() && text.contains(separator))
        text.replace(separator, QStringLiteral(" "));
    return text;
}

// Switches redrawing back on however the filling ended, so the grid never stays frozen.
struct RedrawOnExit
{
    DataGrid &grid;
    ~RedrawOnExit()
    {
        if (!grid.redraw()) {
            grid.setRedraw(true);
            grid.refresh();
        }
    }
};

}

QString EventLog::query()
{
    return QStringLiteral("select * from Meldungsevent ORDER by ID desc");
}

bool EventLog::FillErrorGrid(Recordset &recData, DataGrid &grdError, const QString &holder)
{
    bool filled = false;
    const QByteArray entry = "[" + holder.toUtf8()
        + "] Sub FillErrorGrid(recData As ADODB.Recordset, grdError As SSOleDBGrid)";
    Procedure proc(entry.constData(), {CallParam::object("grdError"), CallParam::object("recData")});
    const RedrawOnExit redrawOnExit{grdError};
    proc.run([&] {
        grdError.setRedraw(false);
        grdError.removeAll();

        if (recData.isOpen() && !IsRecordsetEmpty(recData)) {
            if (recData.cursorType() != Recordset::CursorType::ForwardOnly)
                recData.moveFirst(); // a forward-only one would run its query a second time
            const int zeitstempel = recData.fieldIndex(QStringLiteral("Zeitstempel"));
            const int meldungstext = recData.fieldIndex(QStringLiteral("Meldungstext"));
            const int statusSms = recData.fieldIndex(QStringLiteral("StatusSMS"));
            const int statusEMail = recData.fieldIndex(QStringLiteral("StatusEMail"));
            const int gesendetAn = recData.fieldIndex(QStringLiteral("GesendetAn"));
            // The event's ID keeps the user's place in the grid over refreshes.
            const int id = recData.fieldIndex(QStringLiteral("ID"));
            const QString separator = grdError.fieldSeparator();
            QString line; // one buffer for every row: a million rows are a million allocations less
            while (!recData.isEOF()) {
                line.resize(0);
                line += shownText(recData.value(zeitstempel).toString(), separator);
                line += separator;
                line += shownText(recData.value(meldungstext).toString(), separator);
                line += separator;
                line += shownText(DeliveryStatus::smsText(recData.value(statusSms)), separator);
                line += separator;
                line += shownText(DeliveryStatus::eMailText(recData.value(statusEMail)), separator);
                line += separator;
                line += shownText(recData.value(gesendetAn).toString(), separator);
                grdError.addItem(line, recData.value(id).toLongLong());
                recData.moveNext();
            }
        }

        grdError.setRedraw(true);
        grdError.refresh();
        filled = true;
    });
    return filled;
}

void EventLog::PrepareErrorGrid(DataGrid &grdError)
{
    grdError.setObjectName(QStringLiteral("grdMess"));
    grdError.setCaption(QStringLiteral("Meldungen"));
    grdError.setColumns({QStringLiteral("Zeitstempel"), QStringLiteral("Meldung"), QStringLiteral("Status SMS"),
                         QStringLiteral("Status E-Mail"), QStringLiteral("Empfänger")});
    // Time stamps and status texts are shown whole; the message and the recipients share what
    // room is left and end in "..." when it is short.
    GridColumnFit &fit = grdError.columnFit();
    fit.setSamples(0, {QStringLiteral("2026-12-17 08:00:00")});
    fit.setSamples(2, DeliveryStatus::smsTexts());
    fit.setSamples(3, DeliveryStatus::eMailTexts());
    for (int text : {1, 4}) {
        fit.setTextColumn(text);
        fit.setElidable(text);
    }
    fit.setSamples(4, {QStringLiteral("Albers, Anna ")}); // "Name, Vorname " of the person on duty
    fit.fit();
}
