#pragma once

#include <QString>

// Opening a document, mail link or web address the way the desktop does.
//
// A web address goes to the desktop's opener (xdg-open) as one argument, byte for byte as it
// was built: a URL class would normalise it, and a support page that reads its own escapes
// ("%46" for "&") would get other text than was sent. Everything else goes through
// QDesktopServices.
namespace DesktopShell {

// The text a web address is handed on as: the address itself, with "http://" in front when it
// names a host without a scheme. Empty for anything that is no web address (other schemes,
// file paths).
QString webAddress(const QString &document);

bool open(const QString &document);

// The opener program; tests put a recorder in its place. Empty: xdg-open again.
void setOpenerForTesting(const QString &program);

}
