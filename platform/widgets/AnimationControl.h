#pragma once

#include "AviReader.h"

#include <QTimer>
#include <QWidget>

// Plays a silent AVI (see AviReader) in a widget, in the role of the desktop's animation
// control: open() reads and decodes the whole file, and with autoPlay (the default) playing
// starts at once and repeats until stop() or close(). The frame is drawn centred in the
// control (or at its top left with center off) on the control's background.
class AnimationControl : public QWidget
{
    Q_OBJECT

public:
    // Thrown by open() when the file is missing or not a playable AVI.
    static constexpr long FileNotFound = 53;
    static constexpr long InvalidFileFormat = 321;

    explicit AnimationControl(QWidget *parent = nullptr);

    bool autoPlay() const { return m_autoPlay; }
    void setAutoPlay(bool on) { m_autoPlay = on; }
    bool center() const { return m_center; }
    void setCenter(bool on);

    // Replaces the shown animation by the file's. Throws RuntimeError (FileNotFound or
    // InvalidFileFormat, with the reason) and leaves the control empty when it cannot be shown.
    void open(const QString &fileName);
    // Frames `from` to `to` (-1: the last), `repeat` times (-1 or 0: until stopped).
    void play(int repeat = -1, int from = 0, int to = -1);
    void stop();
    // Empties the control.
    void close();

    bool isOpen() const { return !m_movie.frames.isEmpty(); }
    bool isPlaying() const { return m_timer.isActive(); }
    QString fileName() const { return m_fileName; }
    int frameCount() const { return int(m_movie.frames.size()); }
    int currentFrame() const { return m_current; }
    int frameIntervalMs() const { return m_movie.frameIntervalMs; }
    QImage frame(int index) const;
    QSize sizeHint() const override;

signals:
    void frameChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showFrame(int index);
    void advance();

    AviMovie m_movie;
    QString m_fileName;
    QTimer m_timer;
    bool m_autoPlay = true;
    bool m_center = true;
    int m_current = -1;
    int m_from = 0;
    int m_to = 0;
    int m_repeatsLeft = -1;
};
