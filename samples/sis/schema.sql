-- The sample Korvath SIS: every table and column that the bridge reads, in SQLite.
--
-- Types follow what the bridge does with a column: surrogate keys (names ending in
-- "uniq") are integers, except facuniq, which may be empty; codes are text and fit
-- their declared size; dates are DATETIME columns holding 'YYYY-MM-DD' text; counts
-- and flags are small integers; photos are BLOBs.
-- Look-up tables have no key constraint: the SIS allows a code twice, and the bridge
-- has to live with it. Indexes are made after the data are in (indexes.sql).

-- School structure -----------------------------------------------------------------

CREATE TABLE zschdist (            -- districts
  schdistc  VARCHAR(10),
  descript  VARCHAR(60)
);

CREATE TABLE school (              -- one row per school and school year
  schuniq   INTEGER NOT NULL,      -- the school number a run is made for
  schoolc   VARCHAR(10) NOT NULL,  -- the school's code, the same in every year
  schyear   SMALLINT NOT NULL,     -- the calendar year in which the school year ends
  schdistc  VARCHAR(10),
  schname   VARCHAR(60)
);

CREATE TABLE track (               -- a calendar of a school in a school year
  trkuniq   INTEGER PRIMARY KEY,
  schoolc   VARCHAR(10) NOT NULL,
  schyear   SMALLINT NOT NULL
);

CREATE TABLE trkcal (              -- every calendar date of a track
  trkuniq   INTEGER NOT NULL,
  ddate     DATETIME,
  yearday   SMALLINT,              -- 1 for the track's first calendar date
  termnum   SMALLINT,              -- set on the first date of a term (its number), else NULL
  cycldayn  SMALLINT,              -- cycle day, 0 on days without classes
  belluniq  INTEGER,               -- bell schedule, 0 on days without classes
  isschday  SMALLINT               -- 0 no school; a school day is 1 (or -1 in some tracks)
);

CREATE TABLE trkcycle (            -- cycle days of a track
  trkuniq   INTEGER NOT NULL,
  cycldayn  SMALLINT NOT NULL,
  cycldayc  VARCHAR(10),
  descript  VARCHAR(30)
);

CREATE TABLE trkper (              -- periods of a track
  trkuniq   INTEGER NOT NULL,
  periodn   SMALLINT NOT NULL,
  periodc   VARCHAR(10)
);

CREATE TABLE trkbelld (            -- bell schedules of a track
  belluniq  INTEGER PRIMARY KEY,
  trkuniq   INTEGER NOT NULL,
  descript  VARCHAR(30)
);

CREATE TABLE trkbell (             -- the timed periods of a bell schedule
  belluniq  INTEGER NOT NULL,
  periodn   SMALLINT NOT NULL,
  begtime   VARCHAR(10),           -- 'HH:MM', as the office typed it
  endtime   VARCHAR(10)
);

CREATE TABLE zterm (               -- term codes; trmstart/trmend are term numbers of trkcal
  termc     VARCHAR(6),
  descript  VARCHAR(30),
  trmstart  VARCHAR(4),
  trmend    VARCHAR(4)
);

CREATE TABLE trkterms (            -- the terms a track uses
  trkuniq   INTEGER NOT NULL,
  termc     VARCHAR(6) NOT NULL
);

CREATE TABLE course (
  crsuniq   INTEGER PRIMARY KEY,
  coursec   VARCHAR(12),
  descript  VARCHAR(60),
  deptc     VARCHAR(6)
);

CREATE TABLE trkcrs (              -- a course offered in a track
  trkcrsuniq INTEGER PRIMARY KEY,
  crsuniq   INTEGER NOT NULL,
  trkuniq   INTEGER NOT NULL
);

CREATE TABLE mstsched (            -- sections
  mstuniq   INTEGER PRIMARY KEY,
  trkcrsuniq INTEGER NOT NULL,
  funiq     INTEGER,               -- the teacher
  sectsize  SMALLINT
);

CREATE TABLE mstmeet (             -- meetings of a section
  meetuniq  INTEGER PRIMARY KEY,
  mstuniq   INTEGER NOT NULL,
  termc     VARCHAR(6),
  cycldayn  SMALLINT,              -- 0: every day
  periodn   SMALLINT,
  classroom VARCHAR(10)
);

CREATE TABLE schlocat (            -- places in a school (look-up by key)
  locatuniq INTEGER,
  descript  VARCHAR(40)
);

CREATE TABLE rcdcomm (             -- report-card comment codes of a school
  rcdcommc  VARCHAR(6),
  descript  VARCHAR(60),
  schoolc   VARCHAR(10)
);

CREATE TABLE zattend (             -- attendance codes
  attendc   VARCHAR(4),
  descript  VARCHAR(40),
  inclass   SMALLINT,
  istardy   SMALLINT
);

-- Code tables read into look-up stores ---------------------------------------------

CREATE TABLE zgender  (genderc  VARCHAR(6), descript VARCHAR(40));
CREATE TABLE zethnic  (ethnicc  VARCHAR(6), descript VARCHAR(40));
CREATE TABLE zlang    (langc    VARCHAR(6), descript VARCHAR(40));
CREATE TABLE zgrade   (gradec   VARCHAR(6), descript VARCHAR(40));
CREATE TABLE zcitizen (citizenc VARCHAR(6), descript VARCHAR(40));
CREATE TABLE zcountry (countryc VARCHAR(6), descript VARCHAR(40));
CREATE TABLE zinforel (inforelc VARCHAR(6), descript VARCHAR(40));
CREATE TABLE zmarital (maritalc VARCHAR(6), descript VARCHAR(40));
CREATE TABLE zcontype (contypec VARCHAR(6), descript VARCHAR(40));
CREATE TABLE zrelate  (relatec  VARCHAR(6), descript VARCHAR(40));
CREATE TABLE zphntype (phntypec VARCHAR(6), descript VARCHAR(40));
CREATE TABLE zdept    (deptc    VARCHAR(6), descript VARCHAR(40));
CREATE TABLE zedulvl  (edulvlc  VARCHAR(6), descript VARCHAR(40));
CREATE TABLE zjob     (jobc     VARCHAR(6), descript VARCHAR(40));
CREATE TABLE zsprvise (sprvisec VARCHAR(6), descript VARCHAR(40));
CREATE TABLE zbarunit (barunitc VARCHAR(6), descript VARCHAR(40));
CREATE TABLE zhlticd  (hlticdc  VARCHAR(8), descript VARCHAR(60));
CREATE TABLE zhlttrt  (hlttrtc  VARCHAR(8), descript VARCHAR(60));
CREATE TABLE zhltserv (hltservc VARCHAR(8), descript VARCHAR(60));
CREATE TABLE zimmtype (immtypec VARCHAR(8), descript VARCHAR(60));
CREATE TABLE zbehave  (behavec  VARCHAR(8), descript VARCHAR(60));
CREATE TABLE zbhvact  (bhvactc  VARCHAR(8), descript VARCHAR(60));
CREATE TABLE zinvolve (involvec VARCHAR(8), descript VARCHAR(60));

-- Students ---------------------------------------------------------------------------

CREATE TABLE studemo (
  suniq      INTEGER PRIMARY KEY,
  stuuniq    INTEGER,              -- the person across districts; stustat carries it too
  ident      VARCHAR(20),          -- student number
  stateid    VARCHAR(20),
  firstname  VARCHAR(40),
  middlename VARCHAR(40),
  lastname   VARCHAR(40),
  nickname   VARCHAR(40),
  genderc    VARCHAR(6),
  ethnicc    VARCHAR(6),
  birthdate  DATETIME,
  birthplace VARCHAR(40),
  gradyear   SMALLINT,
  homelangc  VARCHAR(6),
  primlangc  VARCHAR(6),
  homeaddr1  VARCHAR(60),
  homeaddr2  VARCHAR(60),
  homecity   VARCHAR(40),
  homestate  VARCHAR(4),
  homezip    VARCHAR(10),
  addrverif  VARCHAR(1),
  unlistaddr VARCHAR(1),
  mailaddr1  VARCHAR(60),
  mailaddr2  VARCHAR(60),
  mailcity   VARCHAR(40),
  mailstate  VARCHAR(4),
  mailzip    VARCHAR(10),
  emailaddr  VARCHAR(80),
  url        VARCHAR(80),
  phnnumber  VARCHAR(20),
  phntypec   VARCHAR(6),
  phnmsg     TEXT,
  citizenc   VARCHAR(6),
  countryc   VARCHAR(6),
  geocode    VARCHAR(12),
  maritalc   VARCHAR(6),
  migrantnum VARCHAR(20),
  inforelc   VARCHAR(6),
  counsfuniq INTEGER,              -- the counsellor (facdemo.funiq)
  stunotes   TEXT
);

CREATE TABLE stustat (             -- enrolment of a student in a track
  suniq      INTEGER NOT NULL,
  stuuniq    INTEGER,
  trkuniq    INTEGER NOT NULL,
  graden     SMALLINT,
  edate      DATETIME,             -- entry
  xdate      DATETIME              -- leave; NULL while enrolled
);

CREATE TABLE stuphoto (
  suniq      INTEGER NOT NULL,
  schyear    SMALLINT NOT NULL,
  stuphoto   BLOB
);

CREATE TABLE lockers (
  lockeruniq INTEGER PRIMARY KEY,
  lockerid   VARCHAR(12),
  curcomb    VARCHAR(12)
);

CREATE TABLE stulockr (
  suniq      INTEGER NOT NULL,
  lockeruniq INTEGER NOT NULL
);

CREATE TABLE contacts (            -- parents, guardians and other contacts
  conuniq    INTEGER PRIMARY KEY,
  title      VARCHAR(10),
  firstname  VARCHAR(40),
  middlename VARCHAR(40),
  lastname   VARCHAR(40),
  homeaddr1  VARCHAR(60),
  homeaddr2  VARCHAR(60),
  homecity   VARCHAR(40),
  homestate  VARCHAR(4),
  homezip    VARCHAR(10),
  homecntryc VARCHAR(6),
  employer   VARCHAR(60),
  occupation VARCHAR(40),
  primlangc  VARCHAR(6),
  emailaddr  VARCHAR(80)
);

CREATE TABLE stucon (              -- a student's contacts
  suniq      INTEGER NOT NULL,
  conuniq    INTEGER NOT NULL,
  contypec   VARCHAR(6),
  relatec    VARCHAR(6)
);

CREATE TABLE phones (              -- phone numbers, keyed by the number
  phnnumber  VARCHAR(20),
  phntypec   VARCHAR(6)
);

CREATE TABLE conphone (            -- a contact's phones; the extension is the link's
  conuniq    INTEGER NOT NULL,
  phnnumber  VARCHAR(20),
  phnextn    VARCHAR(8)
);

CREATE TABLE stusched (            -- a student in a section meeting
  suniq      INTEGER NOT NULL,
  meetuniq   INTEGER NOT NULL,
  edate      DATETIME,
  xdate      DATETIME
);

CREATE TABLE attend (              -- period attendance: one code per student, meeting and date
  suniq      INTEGER NOT NULL,
  meetuniq   INTEGER NOT NULL,
  ddate      DATETIME NOT NULL,
  attendc    VARCHAR(4)
);

CREATE TABLE sturcd (              -- report-card records: a student's section in a term
  sturcduniq INTEGER PRIMARY KEY,
  suniq      INTEGER NOT NULL,
  mstuniq    INTEGER,
  termc      VARCHAR(6),
  comment1   VARCHAR(6),
  comment2   VARCHAR(6),
  comment3   VARCHAR(6),
  comment4   VARCHAR(6),
  perabsent  SMALLINT,
  pertardy   SMALLINT
);

CREATE TABLE rcdmarks (            -- the marks of a report-card record
  sturcduniq INTEGER NOT NULL,
  marktypc   VARCHAR(6),
  markawd    VARCHAR(6)
);

-- Health -----------------------------------------------------------------------------

CREATE TABLE health (              -- a person's health record
  hltuniq    INTEGER PRIMARY KEY,
  auniq      INTEGER,              -- the student (studemo.suniq)
  atype      VARCHAR(2),
  docuniq    INTEGER,              -- doctor (hltprvdr.prvuniq)
  denuniq    INTEGER               -- dentist (hltprvdr.prvuniq)
);

CREATE TABLE hltprvdr (            -- health providers
  prvuniq    INTEGER PRIMARY KEY,
  prvname    VARCHAR(60),
  vendornum  VARCHAR(20)
);

CREATE TABLE hltpaddr (            -- provider addresses
  prvuniq    INTEGER NOT NULL,
  addr1      VARCHAR(60),
  addr2      VARCHAR(60),
  city       VARCHAR(40),
  state      VARCHAR(4),
  zip        VARCHAR(10),
  phnnumber  VARCHAR(20),
  phnextn    VARCHAR(8)
);

CREATE TABLE hlthist (             -- health history
  hlthisuniq INTEGER PRIMARY KEY,
  suniq      INTEGER NOT NULL,
  ddate      DATETIME,
  hlticdc    VARCHAR(8),
  hlttrtc    VARCHAR(8),
  hltnotes   TEXT
);

CREATE TABLE hltvisit (            -- visits to the health office
  hvisuniq   INTEGER PRIMARY KEY,
  suniq      INTEGER NOT NULL,
  visitdate  DATETIME,
  hltservc   VARCHAR(8),
  hltnotes   TEXT
);

CREATE TABLE hltimmun (            -- immunizations of a health record
  immuniq    INTEGER PRIMARY KEY,
  hltuniq    INTEGER NOT NULL,
  dateadm    DATETIME,
  immtypec   VARCHAR(8)
);

-- Conduct ----------------------------------------------------------------------------

CREATE TABLE bhvevent (            -- incidents
  bhvevtuniq INTEGER PRIMARY KEY,
  schoolc    VARCHAR(10),
  ddate      DATETIME,
  behavec    VARCHAR(8),
  locatuniq  INTEGER,
  rptbyfuniq INTEGER,              -- reported by (facdemo.funiq), 0 when nobody
  notes      TEXT
);

CREATE TABLE bhvinvolv (           -- people involved in an incident
  bhvinvuniq INTEGER PRIMARY KEY,
  bhvevtuniq INTEGER NOT NULL,
  atype      VARCHAR(2),           -- 'S' student, 'F' staff
  auniq      INTEGER,              -- studemo.suniq or facdemo.funiq
  involvec   VARCHAR(8),
  bhvactc    VARCHAR(8),
  bhvpoints  SMALLINT,
  reftofuniq INTEGER,              -- referred to (facdemo.funiq), 0 when nobody
  remarks    TEXT,
  notifywho  VARCHAR(40),
  notifywhen DATETIME,
  notifyhow  VARCHAR(20)
);

-- Staff ------------------------------------------------------------------------------

CREATE TABLE facdemo (
  funiq      INTEGER PRIMARY KEY,
  facuniq    VARCHAR(12),          -- the staff key the host sees; may differ from funiq
  ident      VARCHAR(20),
  title      VARCHAR(10),
  firstname  VARCHAR(40),
  middlename VARCHAR(40),
  lastname   VARCHAR(40),
  genderc    VARCHAR(6),
  ethnicc    VARCHAR(6),
  birthdate  DATETIME,
  edulvlc    VARCHAR(6),
  barunitc   VARCHAR(6),
  homeaddr1  VARCHAR(60),
  homeaddr2  VARCHAR(60),
  homecity   VARCHAR(40),
  homestate  VARCHAR(4),
  homezip    VARCHAR(10),
  addrverif  VARCHAR(1),
  unlistaddr VARCHAR(1),
  mailaddr1  VARCHAR(60),
  mailaddr2  VARCHAR(60),
  mailcity   VARCHAR(40),
  mailstate  VARCHAR(4),
  mailzip    VARCHAR(10),
  emailaddr  VARCHAR(80),
  url        VARCHAR(80),
  citizenc   VARCHAR(6),
  countryc   VARCHAR(6),
  maritalc   VARCHAR(6),
  stunotes   TEXT
);

CREATE TABLE facstat (             -- a staff member's status in a track
  funiq      INTEGER NOT NULL,
  facuniq    VARCHAR(12),
  trkuniq    INTEGER NOT NULL,
  jobc       VARCHAR(6),
  sprvisec   VARCHAR(6),
  edate      DATETIME,
  xdate      DATETIME
);

CREATE TABLE facphoto (
  funiq      INTEGER NOT NULL,
  schyear    SMALLINT NOT NULL,
  facphoto   BLOB
);

CREATE TABLE facphone (
  funiq      INTEGER NOT NULL,
  phnnumber  VARCHAR(20),
  phnextn    VARCHAR(8)
);

CREATE TABLE faccon (
  funiq      INTEGER NOT NULL,
  conuniq    INTEGER NOT NULL,
  contypec   VARCHAR(6),
  relatec    VARCHAR(6)
);
