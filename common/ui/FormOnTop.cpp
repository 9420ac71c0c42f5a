/*
 * Switches a window's stay-on-top flag and keeps its place and visibility. Any exception on the
 * way, the one for a null window included, is caught and shown in a message box.
 */
#include "FormOnTop.h"

#include "ModalSeam.h"
#include "PendingError.h"
#include "Procedure.h"
#include "RuntimeError.h"

#include <QWidget>

#include <exception>

void FormOnTop(QWidget *frmIn, bool fOnTop)
{
    Procedure proc("[modLibraryBasis] Public Sub FormOnTop(frmIn As Form,ByVal fOnTop As Boolean)",
                   {{"fOnTop", fOnTop}, CallParam::object("frmIn")});
    try {
        if (!frmIn)
            throw RuntimeError(ErrorNumber::ObjectNotSet,
                               QStringLiteral("Object variable or With block variable not set"));
        // Both are read before the flag changes, because setWindowFlag hides a visible window. A
        // window that was hidden stays hidden.
        const bool visible = frmIn->isVisible();
        const QRect geometry = frmIn->geometry();
        frmIn->setWindowFlag(Qt::WindowStaysOnTopHint, fOnTop);
        if (visible) {
            frmIn->setGeometry(geometry);
            frmIn->show(); // a window shown anew comes to the top of its layer
        }
    } catch (...) {
        const ErrorInfo error = PendingError::fromException(std::current_exception());
        ModalSeam::msgBox(QStringLiteral("Error: ") + QString::number(error.number) + QStringLiteral(". ")
                              + error.description,
                          MsgBoxStyle::OKOnly, QStringLiteral("FormOnTop"));
    }
}
