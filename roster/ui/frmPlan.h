#pragma once

#include <QDate>
#include <QString>
#include <QWidget>

#include <array>
#include <initializer_list>
#include <memory>

class QCheckBox;
class DataCombo;
class DatePicker;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class SheetGrid;
class clsSSOleDBIntelliCombo;
class frmPersonaltausch;

// "Einsatzplan": the duty roster's month window, an MDI child of the administration program.
// A grid shows the month of dtpFrom (one row per day, one column per half-hour slot); above it
// the administrator assigns ("Setzen") or clears ("Löschen") a range of slots, optionally
// repeated daily or on chosen weekdays, and opens the staff swap.
//
// The window opens the roster connection gcnPlan on the database at `connectionString` when
// it loads and closes it when it closes.
class frmPlan : public QWidget
{
    Q_OBJECT

public:
    explicit frmPlan(const QString &connectionString, QWidget *parent = nullptr);
    ~frmPlan() override;

    // Shows the whole month of dtpFrom, creating its slots when they do not exist yet.
    void cmdRefresh_Click();

    // The first day of the month the grid shows.
    QDate shownMonth() const { return m_shownMonth; }
    SheetGrid &grid() const { return *grdPlan; }
    QCheckBox *chkDay(int index) const { return m_chkDay.at(size_t(index)); }
    frmPersonaltausch *swapDialog() const { return m_swap; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void Form_Load();
    void Form_Unload();
    void cmdSetzen_Click();
    void cmdLoeschen_Click();
    void cmdNext_Click();
    void cmdPrev_Click();
    void cmdTauschen_Click();
    void cmdClose_Click();
    void chkRepetition_Click();
    void optDaily_Click();
    void optPattern_Click();
    void cmbGroup_Click();
    void applyRange(bool assigning);
    void showMonth(const QDate &anyDay);
    void showPeriod(const QDate &first, const QDate &last);
    void moveMonth(int months);
    // False, after saying so, when a picker's text is no date.
    bool showsDates(std::initializer_list<DatePicker *> pickers);

    QString m_connectionString;
    QDate m_shownMonth;
    bool m_unloaded = false;

    QGroupBox *fraGov = nullptr;
    QLabel *lblVon = nullptr;
    DatePicker *dtpFrom = nullptr;
    QLabel *lblBis = nullptr;
    DatePicker *dtpTo = nullptr;
    QLabel *Label1 = nullptr;
    QComboBox *cmbFrom = nullptr;
    QLabel *Label2 = nullptr;
    QComboBox *cmbTo = nullptr;
    QLabel *Label4 = nullptr;
    DataCombo *cmbStaff = nullptr;
    std::unique_ptr<clsSSOleDBIntelliCombo> m_staffTypeAhead;
    QLabel *Label3 = nullptr;
    QComboBox *cmbGroup = nullptr;
    QCheckBox *chkRepetition = nullptr;
    QGroupBox *frmRepetition = nullptr;
    QRadioButton *optDaily = nullptr;
    QRadioButton *optPattern = nullptr;
    std::array<QCheckBox *, 7> m_chkDay{};
    QPushButton *cmdSetzen = nullptr;
    QPushButton *cmdLoeschen = nullptr;
    QPushButton *cmdTauschen = nullptr;
    QPushButton *cmdPrev = nullptr;
    QPushButton *cmdRefresh = nullptr;
    QPushButton *cmdNext = nullptr;
    QPushButton *cmdClose = nullptr;
    QGroupBox *fraLegendPlan = nullptr;
    QLabel *lblLegende = nullptr;
    SheetGrid *grdPlan = nullptr;
    frmPersonaltausch *m_swap = nullptr;
};
