#include "FillErrorGrid.h"

#include "DataGrid.h"
#include "DeliveryStatusText.h"
#include "Procedure.h"
#include "Recordset.h"
#include "modDatabase.h"

namespace {

// A field holding the separator would push the following fields into the wrong columns.
QString fieldText(const QVariant &value, const QString &separator)
{
    QString text = value.toString();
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
            const QString separator = grdError.fieldSeparator();
            QString line; // one buffer for every row: a million rows are a million allocations less
            while (!recData.isEOF()) {
                line.resize(0);
                line += fieldText(recData.value(zeitstempel), separator);
                line += separator;
                line += fieldText(recData.value(meldungstext), separator);
                line += separator;
                line += DeliveryStatus::smsText(recData.value(statusSms));
                line += separator;
                line += DeliveryStatus::eMailText(recData.value(statusEMail));
                line += separator;
                line += fieldText(recData.value(gesendetAn), separator);
                grdError.addItem(line);
                recData.moveNext();
            }
        }

        grdError.setRedraw(true);
        grdError.refresh();
        filled = true;
    });
    return filled;
}
