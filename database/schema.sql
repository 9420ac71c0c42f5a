-- The alarm database. Dates are ISO text (YYYY-MM-DD), slot times HH:MM zero-padded, so text
-- order is time order. Flags are INTEGER (0 = off). The file runs in WAL mode.
PRAGMA journal_mode = WAL;

BEGIN;

-- Message sources. 1 = file trigger, 7 = ICMP echo trigger; other sources are shown, not watched.
CREATE TABLE Quelle (
    ID    INTEGER PRIMARY KEY,
    Name  TEXT    NOT NULL,
    Aktiv INTEGER NOT NULL DEFAULT 0
);

-- Actions per source: 1 appeared, 2 vanished, 5 size changed (file); 6 host lost, 7 host back.
CREATE TABLE Aktion (
    ID       INTEGER PRIMARY KEY,
    Name     TEXT    NOT NULL,
    QuelleID INTEGER NOT NULL
);
CREATE INDEX Aktion_QuelleID ON Aktion (QuelleID);

-- Message definitions. SMS = 1: notify; any other value: log only.
CREATE TABLE Meldung (
    MeldungsKennzeichen INTEGER PRIMARY KEY,
    Meldung             TEXT,
    QuelleID            INTEGER,
    Ausloeser           TEXT,
    AktionID            INTEGER,
    SMS                 INTEGER DEFAULT 0
);

-- The event log and work queue of the dispatch. AUTOINCREMENT: an ID is never used twice.
-- StatusSMS / StatusEMail hold the delivery status codes (0 new, 1..99 attempts, 100 sent,
-- 997 no SMTP settings, 998 not wanted, 999 nobody on duty, -1 send error).
CREATE TABLE Meldungsevent (
    ID           INTEGER PRIMARY KEY AUTOINCREMENT,
    Meldungstext TEXT,
    Status       INTEGER DEFAULT 0,
    Zeitstempel  TEXT,
    StatusSMS    INTEGER DEFAULT 0,
    StatusEMail  INTEGER DEFAULT 0,
    GesendetAn   TEXT    DEFAULT '',
    SMSID        INTEGER DEFAULT 0
);
-- Pending events only, in ID order: the dispatch's select stays an index walk however large
-- the log grows. The WHERE clause is the dispatch's own, so SQLite can prove it covers it.
CREATE INDEX Meldungsevent_Pending ON Meldungsevent (ID)
    WHERE (StatusSMS >= 0 AND StatusSMS < 100) OR (StatusEMail >= 0 AND StatusEMail < 100);
-- Delivery reports find their events by the SMS component's index.
CREATE INDEX Meldungsevent_SMSID ON Meldungsevent (SMSID);

-- The duty roster: one row per date and half-hour slot. Roles hold a Personal.lfdNr, "0" = nobody.
CREATE TABLE Einsatz (
    Datum      TEXT NOT NULL CHECK (Datum GLOB '[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]'),
    Uhrzeit    TEXT NOT NULL CHECK (Uhrzeit GLOB '[0-2][0-9]:[03]0'),
    Bediener   TEXT NOT NULL DEFAULT '0',
    Elektriker TEXT NOT NULL DEFAULT '0',
    Schlosser  TEXT NOT NULL DEFAULT '0',
    PRIMARY KEY (Datum, Uhrzeit)
) WITHOUT ROWID;
CREATE INDEX Einsatz_Bediener ON Einsatz (Bediener, Datum);

-- Staff. lfdNr is the person's number held as text. Colours are 24-bit RGB (1 = none chosen).
CREATE TABLE Personal (
    lfdNr        TEXT PRIMARY KEY NOT NULL,
    Vorname      TEXT,
    Name         TEXT,
    Strasse      TEXT,
    PLZ          TEXT,
    Ort          TEXT,
    fon          TEXT,
    SMS_Anbieter TEXT,
    SMSAktiv     INTEGER NOT NULL DEFAULT 0,
    EMailAdresse TEXT,
    EMailAktiv   INTEGER NOT NULL DEFAULT 0,
    ColBed       INTEGER DEFAULT 1,
    ColEl        INTEGER DEFAULT 1,
    ColMech      INTEGER DEFAULT 1
);

-- General settings, one row. Periods in whole seconds.
CREATE TABLE Einstellungen (
    Meldungsintervall INTEGER,
    Fehlerintervall   INTEGER,
    Sammelmeldung     INTEGER DEFAULT 0
);

-- Telephone and SMS settings, one row with lfdNr 1. WahlWiederholung is the SMS retry limit.
CREATE TABLE Telefon (
    lfdNr               INTEGER PRIMARY KEY CHECK (lfdNr = 1),
    Amt                 INTEGER NOT NULL DEFAULT 0,
    Vorwahl             TEXT    DEFAULT '',
    Dienst_Stimmdatei   TEXT    DEFAULT '',
    WahlWiederholung    INTEGER,
    Zeit                INTEGER,
    Zentrale_fon        TEXT    DEFAULT '',
    Zentrale_Stimmdatei TEXT    DEFAULT '',
    Quit1               TEXT    DEFAULT '',
    Quit2               TEXT    DEFAULT '',
    Service             TEXT    DEFAULT ''
);

-- SMTP settings, one row, all text.
CREATE TABLE SMTPParameter (
    Server      TEXT,
    Port        TEXT,
    Kontoname   TEXT,
    Mailadresse TEXT,
    Name        TEXT
);

-- Passwords by name. LoginWord holds a salted hash, or a value in clear from delivery.
CREATE TABLE _PassWord (
    lfdNr     INTEGER PRIMARY KEY,
    Menue     TEXT NOT NULL UNIQUE,
    LoginWord TEXT
);

-- The programs only update these rows: keep the single-row tables single.
CREATE TRIGGER Einstellungen_OneRow BEFORE INSERT ON Einstellungen
    WHEN (SELECT count(*) FROM Einstellungen) > 0
BEGIN SELECT RAISE(ABORT, 'Einstellungen holds exactly one row'); END;
CREATE TRIGGER SMTPParameter_OneRow BEFORE INSERT ON SMTPParameter
    WHEN (SELECT count(*) FROM SMTPParameter) > 0
BEGIN SELECT RAISE(ABORT, 'SMTPParameter holds exactly one row'); END;

COMMIT;
