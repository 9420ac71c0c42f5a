#pragma once

#include <QString>

// Opening a document, mail link or web address the way the desktop does.
//
// A web address goes to the desktop's opener (xdg-open) as one argument, byte for byte as it
// was built: a URL class would normalise it, and a support page that reads its own escapes
// ("%46" for "&") would get other text than was sent. Everything else is the desktop
// services' business (the modal seam's presenter).
namespace DesktopShell {

// The text a web address is handed on as: the address itself, with "http://" in front when it
// names a host without a scheme. Empty for anything that is no web address (other schemes,
// file paths).
QString webAddress(const QString &document);

// Starts the opener with webAddress(document). False when the document is no web address or
// there is no opener to start.
bool openWebAddress(const QString &document);

// The opener program; tests put a recorder in its place. Empty: xdg-open again.
void setOpenerForTesting(const QString &program);

}
