/*
 * Shows the login dialog for one session name inside a Procedure and passes its answer on.
 */
#include "Functions.h"

#include "Procedure.h"
#include "frmLogin.h"

bool CheckLogin(const QString &strSession)
{
    Procedure proc("[Functions] Public Function CheckLogin(strSession As String) As Boolean",
                   {{"strSession", strSession}});
    // Stays false unless Login has returned true.
    bool result = false;
    proc.run([&] {
        frmLogin dialog;
        result = dialog.Login(strSession);
    });
    return result;
}
