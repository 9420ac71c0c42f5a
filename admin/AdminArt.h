#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>

// The program's own pictures, drawn at run time: nothing to ship, nothing to load.
namespace AdminArt {
// The image keys of the toolbar's image list.
QStringList toolbarImageKeys();
// A 32 x 32 image of the toolbar; a null pixmap for an unknown key.
QPixmap toolbarImage(const QString &key);
// The built-in logo of the main window's background: 399 x 176, dark on white.
QImage defaultLogo();
// The program's window icon.
QIcon programIcon();
}
