#pragma once

#include <QString>
#include <QWidget>

class ComPropertyBag;
class QLabel;

// A text shown as a hyperlink; a left click opens the address through the desktop's shell.
//
// Properties (saved by the host under the keys "Text", "URL", "ShowToolTip"; a value equal to
// its default is not saved, a missing key reads as its default):
//   Text         the shown text; default the support web host
//   URL          the address a click opens; default "http://" and the support web host
//   ShowToolTip  whether the link's tooltip shows the address; default false
// The label is sized to its text; the control keeps the size its host gives it.
class URLLink : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ text WRITE setText)
    Q_PROPERTY(QString URL READ url WRITE setURL)
    Q_PROPERTY(bool ShowToolTip READ showToolTip WRITE setShowToolTip)

public:
    explicit URLLink(QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &sText);
    QString url() const;
    void setURL(const QString &sURL);
    bool showToolTip() const;
    void setShowToolTip(bool bShowToolTip);

    // The host's side of saving: a new instance, the saved values, saving them.
    void initProperties();
    void readProperties(const ComPropertyBag &PropBag);
    void writeProperties(ComPropertyBag &PropBag) const;

    static QString defaultText();
    static QString defaultURL();

    QLabel *lblURL() const { return m_lblURL; }
    QSize sizeHint() const override;

    // Button: 1 left, 2 right, 4 middle; Shift: 1 shift, 2 control, 4 alt; X, Y in twips.
    void lblURL_MouseDown(int Button, int Shift, float X, float Y);

signals:
    // Raised before a click opens the address. Connect directly: a handler may set `cancel` to
    // stop the opening, or change `address` for this click only (URL keeps its value).
    void GoToURL(QString &address, bool &cancel);
    // A property was set, so the host knows to save it.
    void propertyChanged(const QString &name);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SetToolTip();

    QLabel *m_lblURL;
    QString m_sURL;
    bool m_bShowToolTip = false;
};
