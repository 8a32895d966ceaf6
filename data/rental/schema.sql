-- The rental database "moravine.db". Text is UTF-8 (the program converts
-- from and to code page 936 at the edge); dates are ISO text 'yyyy-mm-dd';
-- money is DECIMAL with two places. Every table keeps SQLite's rowid, which
-- names one row where the table has no key of its own.

-- The disc catalogue, one row per disc serial (serials in upper case).
CREATE TABLE cdimformation (
    id          VARCHAR(20) NOT NULL PRIMARY KEY,
    cdsort      VARCHAR(30),
    cdnumber    INTEGER,
    cdname      VARCHAR(100),
    cdtype      VARCHAR(30),
    cdorigin    VARCHAR(30),
    daima       VARCHAR(100),
    totalnumber INTEGER,
    cdmark      VARCHAR(10),
    rentnumber  INTEGER,
    cddirector  VARCHAR(50),
    cash        DECIMAL(10,2),
    cdactor     VARCHAR(100),
    cdintroduce TEXT,
    cddate      DATE
);
CREATE INDEX cdimformation_cdname ON cdimformation (cdname);

-- Open rentals, one row per disc copy out. Serial and rental number repeat.
CREATE TABLE cdrentinfo (
    rentnumber   INTEGER,
    cdcash       DECIMAL(12,2),
    id           VARCHAR(20),
    cdrentmethod VARCHAR(30),
    rentdate     DATE,
    cashpledge   VARCHAR(20),
    cdrentname   VARCHAR(100)
);
CREATE INDEX cdrentinfo_id ON cdrentinfo (id);
CREATE INDEX cdrentinfo_method ON cdrentinfo (cdrentmethod);

-- Return history, one row per copy taken back; never updated.
CREATE TABLE cdreturn (
    id           VARCHAR(20),
    cdrentmethod VARCHAR(30),
    rentdate     DATE,
    rentuser     INTEGER,
    cashpledge   VARCHAR(20),
    rentnumber   INTEGER,
    returndate   DATE,
    returnname   VARCHAR(100),
    money        DECIMAL(10,2)
);
CREATE INDEX cdreturn_method ON cdreturn (cdrentmethod);

-- Membership cards, one row per card number.
CREATE TABLE carduserinfo (
    id           VARCHAR(30) NOT NULL PRIMARY KEY,
    username     VARCHAR(30),
    carddate     DATE,
    cashpledge   VARCHAR(30),
    money        DECIMAL(10,2),
    enddate      DATE,
    cardkind     VARCHAR(30),
    rentnumber   INTEGER,
    remainnumber INTEGER,
    cdmark       VARCHAR(30),
    shuer        VARCHAR(30),
    demo         VARCHAR(50)
);

-- Card types. Names and prefixes may repeat after a change.
CREATE TABLE cardset (
    cardtype    VARCHAR(30),
    daylimit    INTEGER,
    numberlimit INTEGER,
    carnumber   VARCHAR(10),
    cash        DECIMAL(10,2)
);

-- Pledge kinds; a value is copied into the 20-character pledge of a rental.
CREATE TABLE cashpledge (cashpledge VARCHAR(20));

-- One-column lookup lists; values are copied into 30-character columns.
CREATE TABLE cdtype (cdtype VARCHAR(30));
CREATE TABLE cdsort (cdsort VARCHAR(30));
CREATE TABLE cdorigin (cdorigin VARCHAR(30));

-- Numbering marks of disc serials with their running counters.
CREATE TABLE cdmark (
    cdmark VARCHAR(10),
    number INTEGER
);

-- Pinyin tables of the search code; read only.
CREATE TABLE word (
    word    VARCHAR(2),
    pingyin VARCHAR(10)
);
CREATE INDEX word_word ON word (word);
CREATE TABLE yingwen (yingwen VARCHAR(1));

-- Monthly figures of the yearly trend chart.
CREATE TABLE tongji (
    month    INTEGER,
    shuliang DECIMAL(12,2)
);

-- Scrap records; no identifier of their own.
CREATE TABLE destroy (
    id          VARCHAR(20),
    name        VARCHAR(100),
    destroydate DATE,
    reason      VARCHAR(50),
    number      INTEGER
);

-- Database logins: a salted PBKDF2-HMAC-SHA256 hash, never the password.
-- salt: 16 random bytes as lower-case hex; hash: 32 bytes as lower-case hex.
CREATE TABLE sys_login (
    uid        TEXT NOT NULL,
    salt       TEXT NOT NULL,
    hash       TEXT NOT NULL,
    iterations INTEGER NOT NULL
);
