-- The named cases of the sample district: rows that tests name by key, for the
-- enrolment and staff rules, look-ups, school structure, attendance and photos.
-- Keys 1-499; dates follow the reference date (R below) or the school year.
-- samples/README.md lists every case with its key.

CREATE TEMP VIEW r AS
SELECT ref, date(ref, '-1 day') AS yesterday, date(ref, '-30 days') AS cutoff, date(ref, '-31 days') AS before_cutoff,
       y, first_day, prev_first_day, prev_last_day,
       -- the last school day before the reference date (the first one before the year begins)
       coalesce((SELECT max(ddate) FROM sday WHERE schyear = cfg.y AND ddate < cfg.ref), first_day) AS att_day
FROM cfg;

-- Code tables --------------------------------------------------------------------------------

INSERT INTO zschdist VALUES ('', 'Schools without a district');
-- The same code twice: both rows are read, a look-up finds one of them.
INSERT INTO zrelate VALUES ('GU', 'Guardian'), ('GU', 'Legal guardian');
INSERT INTO zattend (attendc, descript, inclass, istardy) VALUES ('*', 'Not yet taken', 1, 0);

-- Students at Lakeside (school 1), track 1 unless said --------------------------------------
--   1 left yesterday              2 leaves today           3 left on the cut-off day (R - 30)
--   4 left the day before it      5 no entry date          6 stustat.stuuniq differs from studemo's
--   7 only at North Middle        8 only in last year's track (4), never left
--   9 in tracks 1 and 2           10 two lockers           11 no locker
--   12, 13 share contact 101      14 doctor with two addresses, dentist without one
--   15 treatment codes without description   16 CR, LF and TAB in texts
--   19 report cards               20, 21 incidents         22 look-up codes missing, empty, lower case
--   23 attendance "*", two periods a day, period 0, a section of last year

INSERT INTO studemo (suniq, stuuniq, ident, stateid, firstname, middlename, lastname, genderc, ethnicc, birthdate,
                     birthplace, gradyear, homelangc, primlangc, homeaddr1, homecity, homestate, homezip, addrverif,
                     unlistaddr, emailaddr, phnnumber, phntypec, phnmsg, citizenc, countryc, maritalc, inforelc,
                     counsfuniq, stunotes)
WITH c(suniq, first, last, g) AS (VALUES
  (1, 'Leah', 'Yesterday', 'F'), (2, 'Tomas', 'Today', 'M'), (3, 'Ingrid', 'Cutoff', 'F'),
  (4, 'Oskar', 'Beforecutoff', 'M'), (5, 'Nadia', 'Noentry', 'F'), (6, 'Felix', 'Mismatch', 'M'),
  (7, 'Amara', 'Othersch', 'F'), (8, 'Viktor', 'Lastyear', 'M'), (9, 'Selma', 'Twotracks', 'F'),
  (10, 'Jonas', 'Twolockers', 'M'), (11, 'Maja', 'Nolocker', 'F'), (12, 'Emil', 'Åberg', 'M'),
  (13, 'Zoë', 'Åberg', 'F'), (14, 'José', 'Núñez', 'M'), (15, 'Siobhán', 'O''Brien', 'F'),
  (16, 'Linnea', 'Notes', 'F'), (19, 'Hugo', 'Reportcard', 'M'), (20, 'Alva', 'Incident', 'F'),
  (21, 'Otto', 'Incident', 'M'), (22, 'Ebba', 'Codes', 'F'), (23, 'Arvid', 'Attendance', 'M'))
SELECT c.suniq, 800 + c.suniq, printf('C%03d', c.suniq), printf('MN%08d', 39000000 + c.suniq), c.first, NULL, c.last,
       c.g, 'W', (r.y - 16) || '-03-1' || (c.suniq % 10), 'Riverbend, MN', r.y + 2, 'EN', 'EN',
       (10 + c.suniq) || ' Harbor Street', 'Riverbend', 'MN', '55301', 'Y', 'N',
       lower(c.first) || '.case' || c.suniq || '@students.riverbend.k12.mn.us', '(612) 555-0' || (200 + c.suniq), 'H',
       NULL, 'US', 'USA', 'S', 'Y', 5002, NULL
FROM r JOIN c;

-- Enrolment: grade 10 from the first school day unless the case says otherwise.
INSERT INTO stustat (suniq, stuuniq, trkuniq, graden, edate, xdate)
SELECT suniq, 800 + suniq, 1, 10, r.first_day, NULL FROM r JOIN studemo
WHERE suniq IN (9, 10, 11, 12, 13, 14, 15, 16, 19, 20, 21, 22, 23)
UNION ALL SELECT 1, 801, 1, 10, r.first_day, r.yesterday FROM r
UNION ALL SELECT 2, 802, 1, 10, r.first_day, r.ref FROM r
UNION ALL SELECT 3, 803, 1, 10, r.first_day, r.cutoff FROM r
UNION ALL SELECT 4, 804, 1, 10, r.first_day, r.before_cutoff FROM r
UNION ALL SELECT 5, 805, 1, 10, NULL, NULL FROM r
UNION ALL SELECT 6, 999806, 1, 10, r.first_day, NULL FROM r
UNION ALL SELECT 7, 807, 3, 8, r.first_day, NULL FROM r
UNION ALL SELECT 8, 808, 4, 9, r.prev_first_day, NULL FROM r
UNION ALL SELECT 9, 809, 2, 10, (SELECT ddate FROM sday WHERE schyear = r.y AND n = 25), NULL FROM r;

-- Schedules: section 1 of each period in track 1 (mstuniq 10101, 10201, ...), every
-- cycle day, for the students who need a schedule.
INSERT INTO stusched (suniq, meetuniq, edate, xdate)
SELECT s.suniq, m.meetuniq, r.first_day, CASE s.suniq WHEN 1 THEN r.yesterday END
FROM r JOIN studemo AS s JOIN mstmeet AS m ON m.mstuniq = 10001 + 100 * m.periodn
WHERE s.suniq IN (1, 6, 9, 19, 22, 23)
ORDER BY s.suniq, m.meetuniq;
-- 23 is also in the flex track's section of period 4 (20401), a track 23 is not in.
INSERT INTO stusched (suniq, meetuniq, edate, xdate)
SELECT 23, meetuniq, r.first_day, NULL FROM r JOIN mstmeet WHERE mstuniq = 20401 ORDER BY meetuniq;

-- Lockers: 10 has two, 11 none.
INSERT INTO lockers (lockeruniq, lockerid, curcomb) VALUES (10, 'A-901', '04-18-32'), (11, 'A-902', '11-25-39'),
  (9, 'A-909', '09-19-29');
INSERT INTO stulockr (suniq, lockeruniq) VALUES (10, 10), (10, 11), (9, 9);

-- Contacts: 101 is the parent of 12 and 13 (and a contact of 6, whose enrolment
-- misses its stuuniq) and has three phone links: one with an extension, one
-- without, one to a number that phones does not hold. 102 is 22's guardian with
-- codes that the look-up tables hold twice ("GU") or not at all ("XX"), and a
-- language in lower case.
INSERT INTO contacts (conuniq, title, firstname, middlename, lastname, homeaddr1, homeaddr2, homecity, homestate,
                      homezip, homecntryc, employer, occupation, primlangc, emailaddr) VALUES
  (101, 'Mrs.', 'Karin', 'M', 'Åberg', '22 Harbor Street', NULL, 'Riverbend', 'MN', '55301', 'SWE',
   'Riverbend Medical Center', 'Nurse', 'EN', 'karin.aberg@example.com'),
  (102, NULL, 'Sam', NULL, 'Codes', '32 Harbor Street', 'Unit 2', 'Riverbend', 'MN', '55301', 'usa', NULL, NULL, 'es',
   NULL);
INSERT INTO contacts (conuniq, title, firstname, middlename, lastname, homeaddr1, homeaddr2, homecity, homestate,
                      homezip, homecntryc, employer, occupation, primlangc, emailaddr) VALUES
  (103, 'Mr.', 'Erik', NULL, 'Twotracks', '19 Harbor Street', NULL, 'Riverbend', 'MN', '55301', 'USA', NULL,
   'Carpenter', 'EN', NULL);
INSERT INTO stucon (suniq, conuniq, contypec, relatec) VALUES
  (12, 101, 'P', 'MO'), (13, 101, 'P', 'MO'), (6, 101, 'P', 'MO'), (22, 102, 'XX', 'GU'), (9, 103, 'P', 'FA');
INSERT INTO phones (phnnumber, phntypec) VALUES ('(612) 555-0101', 'W'), ('(612) 555-0102', 'C'),
  ('(612) 555-0103', 'h'), ('(612) 555-0104', 'C');
INSERT INTO conphone (conuniq, phnnumber, phnextn) VALUES
  (101, '(612) 555-0101', '2215'), (101, '(612) 555-0102', NULL), (101, '(612) 555-0199', NULL),
  (102, '(612) 555-0103', ''), (103, '(612) 555-0104', NULL);

-- Health providers: 101 has two addresses, 102 none, 103 a name on two lines.
INSERT INTO hltprvdr (prvuniq, prvname, vendornum) VALUES
  (101, 'Two Rivers Clinic', 'V-29001'), (102, 'Pinecrest Dental', 'V-39002'),
  (103, 'Lakeview Orthodontics' || char(13, 10) || 'Dr. Holm', NULL);
INSERT INTO hltpaddr (prvuniq, addr1, addr2, city, state, zip, phnnumber, phnextn) VALUES
  (101, '1 River Plaza', NULL, 'Riverbend', 'MN', '55301', '(612) 555-0111', '12'),
  (101, '800 Prairie Way', 'Building B', 'Riverbend', 'MN', '55305', '(612) 555-0112', NULL),
  (103, '45 Lake Drive', NULL, 'Riverbend', 'MN', '55303', '(612) 555-0113', NULL);
INSERT INTO health (hltuniq, auniq, atype, docuniq, denuniq) VALUES
  (14, 14, 'S', 101, 102), (6, 6, 'S', 101, NULL), (15, 15, 'S', NULL, NULL), (16, 16, 'S', NULL, 103);
-- 15: treatment codes without a description and empty; a health code without one.
-- 16: notes with CR, LF and TAB. Immunization 17 names a health record that is missing.
INSERT INTO hlthist (hlthisuniq, suniq, ddate, hlticdc, hlttrtc, hltnotes) VALUES
  (15, 15, '2019-05-02', 'ASTH', 'ZZZ', NULL), (16, 15, '2021-10-11', 'ALLG', '', NULL),
  (17, 15, '2022-01-20', 'QQQ', 'INH', NULL),
  (18, 16, '2020-04-07', 'EPIL', 'MED', 'Seizure plan on file.' || char(13, 10) || 'Call parent first.' || char(9) || 'Ext 22');
INSERT INTO hltvisit (hvisuniq, suniq, visitdate, hltservc, hltnotes)
SELECT 16, 16, r.yesterday, 'ILL', 'Sent home' || char(10) || 'with fever' FROM r
UNION ALL SELECT 15, 15, r.yesterday, 'zzz', NULL FROM r;
INSERT INTO hltimmun (immuniq, hltuniq, dateadm, immtypec) VALUES
  (14, 14, '2011-06-01', 'MMR'), (15, 15, '2011-07-01', 'mmr'), (16, 16, '2011-08-01', 'FLU'), (17, 499, '2011-09-01', 'DTAP');

UPDATE studemo SET stunotes = 'Allergic to peanuts.' || char(13, 10) || 'Epi pen in office.' || char(9) || 'See nurse',
                   phnmsg = 'Leave a message' || char(10) || 'after the tone'
WHERE suniq = 16;

-- 22: look-up codes without a row (gender U, grade 14), empty (ethnicity), in lower
-- case (language es, country usa), and a duplicated one (relationship GU above).
UPDATE studemo SET genderc = 'U', ethnicc = '', homelangc = 'es', primlangc = 'ES', citizenc = 'us', countryc = 'usa',
                   maritalc = 'Z', inforelc = ''
WHERE suniq = 22;
UPDATE stustat SET graden = 14 WHERE suniq = 22;

-- Report cards of 19: three marks, no mark, an empty and a missing comment code, and a
-- record of a section of last year.
INSERT INTO sturcd (sturcduniq, suniq, mstuniq, termc, comment1, comment2, comment3, comment4, perabsent, pertardy) VALUES
  (191, 19, 10101, 'Q1', 'C01', '', NULL, 'C99', 2, 1),
  (192, 19, 10201, 'Q1', NULL, NULL, NULL, NULL, 0, 0),
  (193, 19, 40101, 'Q4', 'C03', NULL, NULL, NULL, 1, 0),
  (194, 6, 10101, 'Q1', 'C02', NULL, NULL, NULL, 0, 3);
INSERT INTO rcdmarks (sturcduniq, marktypc, markawd) VALUES
  (191, 'LG', 'B+'), (191, 'CIT', 'O'), (191, 'PCT', '88'), (193, 'LG', 'A-'), (194, 'LG', 'C');

-- Incidents: 201 with two students (20, 21) and a staff member (5003); 202 recorded
-- at North Middle (code 102, which has a row in each of the two years) about 20; 203
-- with a school code that no school row has, about 21; 204 about student 1, who
-- left yesterday.
INSERT INTO bhvevent (bhvevtuniq, schoolc, ddate, behavec, locatuniq, rptbyfuniq, notes)
SELECT 201, '101', r.yesterday, 'FIGHT', 1003, 5003, 'Food thrown at lunch' || char(13, 10) || 'Both sent to office' FROM r
UNION ALL SELECT 202, '102', r.yesterday, 'disr', 1005, 0, 'On the shared bus route' FROM r
UNION ALL SELECT 203, '999', r.yesterday, 'SKIP', 999, 5003, NULL FROM r
UNION ALL SELECT 204, '101', r.yesterday, 'DISR', NULL, 5004, 'Last day' || char(9) || 'before moving' FROM r;
INSERT INTO bhvinvolv (bhvinvuniq, bhvevtuniq, atype, auniq, involvec, bhvactc, bhvpoints, reftofuniq, remarks,
                       notifywho, notifywhen, notifyhow)
SELECT 201, 201, 'S', 20, 'OFF', 'DET', 3, 5001, 'Apologised' || char(10) || 'to the cafeteria staff', 'Mother', r.ref, 'Phone' FROM r
UNION ALL SELECT 202, 201, 'S', 21, 'OFF', 'DET', 2, 5001, NULL, 'Father', r.ref, 'E-mail' FROM r
UNION ALL SELECT 203, 201, 'F', 5003, 'WIT', 'WARN', 0, 0, NULL, NULL, NULL, NULL FROM r
UNION ALL SELECT 204, 202, 'S', 20, 'off', 'XYZ', 1, 0, NULL, 'Mother', r.ref, 'Letter' FROM r
UNION ALL SELECT 205, 203, 'S', 21, 'OFF', 'WARN', 1, 0, NULL, NULL, NULL, NULL FROM r
UNION ALL SELECT 206, 204, 'S', 1, 'OFF', 'WARN', 1, 0, NULL, NULL, NULL, NULL FROM r;

-- School structure -------------------------------------------------------------------------
-- Track 1: cycle day 0, period 0 (homeroom, 07:45 on the regular bell schedule),
-- bell schedule 301 "Assembly Day" whose begin times are "8:05 AM", empty and NULL,
-- bell schedule 0, a term whose term numbers have no date ("SU": 6 and 7), a
-- trkterms row without a zterm row ("XX"), and a section (302) whose course
-- offering (399) does not exist.
INSERT INTO trkcycle (trkuniq, cycldayn, cycldayc, descript) VALUES (1, 0, 'D0', 'No cycle day');
-- Track 3 (North Middle) has a calendar row without a date.
INSERT INTO trkcal (trkuniq, ddate, yearday, termnum, cycldayn, belluniq, isschday) VALUES (3, NULL, NULL, NULL, 0, 0, 0);
INSERT INTO trkper (trkuniq, periodn, periodc) VALUES (1, 0, 'HR');
INSERT INTO trkbell (belluniq, periodn, begtime, endtime) VALUES (1011, 0, '07:45', '07:55');
INSERT INTO trkbelld (belluniq, trkuniq, descript) VALUES (301, 1, 'Assembly Day'), (0, 1, 'No bell schedule');
INSERT INTO trkbell (belluniq, periodn, begtime, endtime) VALUES
  (301, 1, '8:05 AM', '8:50 AM'), (301, 2, '', '9:40 AM'), (301, 3, NULL, '10:30 AM'), (301, 4, '10:40 AM', '11:25 AM'),
  (0, 1, '07:30', '07:35');
INSERT INTO zterm (termc, descript, trmstart, trmend) VALUES ('SU', 'Summer Session', '6', '7'),
  ('Q9', 'Unused term', '1', '2');
INSERT INTO trkterms (trkuniq, termc) VALUES (1, 'SU'), (1, 'XX');

-- Homeroom: course 301 offered in track 1 (trkcrs 301), section 301 taught by 5003,
-- one meeting (301) in period 0 on every day (cycle day 0); 23 is in it.
INSERT INTO course (crsuniq, coursec, descript, deptc) VALUES (301, 'HR', 'Homeroom', '');
INSERT INTO trkcrs (trkcrsuniq, crsuniq, trkuniq) VALUES (301, 301, 1);
INSERT INTO mstsched (mstuniq, trkcrsuniq, funiq, sectsize) VALUES (301, 301, 5003, 30), (302, 399, 5004, 25);
INSERT INTO mstmeet (meetuniq, mstuniq, termc, cycldayn, periodn, classroom) VALUES
  (301, 301, 'YR', 0, 0, 'A103'), (302, 302, 'S1', 2, 3, 'A104');
INSERT INTO stusched (suniq, meetuniq, edate, xdate)
SELECT 23, 301, r.first_day, NULL FROM r
UNION ALL SELECT 23, 401011, r.prev_first_day, r.prev_last_day FROM r;

-- Period attendance on the last school day before the reference date (D): 23 absent
-- in periods 1 and 2 and in the flex section of period 4, "*" in period 3 and tardy
-- in homeroom; 1 (who left the day
-- before the reference date) and 6 (stuuniq mismatch) absent in period 1; 23 absent
-- last year in a section of track 4, on that year's first day.
INSERT INTO attend (suniq, meetuniq, ddate, attendc)
SELECT s.suniq, m.meetuniq, c.ddate,
       CASE WHEN s.suniq <> 23 THEN 'A' WHEN m.periodn = 3 THEN '*' WHEN m.periodn = 0 THEN 'T' ELSE 'A' END
FROM r JOIN trkcal AS c ON c.trkuniq = 1 AND c.ddate = r.att_day
JOIN stusched AS s ON s.suniq IN (1, 6, 23) JOIN mstmeet AS m ON m.meetuniq = s.meetuniq
WHERE m.cycldayn IN (0, c.cycldayn) AND m.mstuniq <> 40101
  AND CASE WHEN s.suniq = 23 THEN m.periodn IN (0, 1, 2, 3) OR m.mstuniq = 20401 ELSE m.periodn = 1 END
UNION ALL
SELECT 23, 401011, r.prev_first_day, 'A' FROM r;

-- Staff ------------------------------------------------------------------------------------
--   101 facuniq "F0101" differs from funiq      102 in tracks 1 and 2
--   103 left the day before the cut-off         104 left yesterday       105 leaves today
--   106 no entry date                            107 North Middle only    108 empty facuniq
--   109 no last name                             110 left on the cut-off day (R - 30)
--   111 Riverbend Online Academy (school 5)
INSERT INTO facdemo (funiq, facuniq, ident, title, firstname, middlename, lastname, genderc, ethnicc, birthdate, edulvlc,
                     barunitc, homeaddr1, homecity, homestate, homezip, addrverif, unlistaddr, emailaddr, citizenc,
                     countryc, maritalc, stunotes)
WITH f(funiq, facuniq, first, middle, last, g) AS (VALUES
  (101, 'F0101', 'Greta', 'L', 'Facuniq', 'F'), (102, '102', 'Anton', NULL, 'Twotracks', 'M'),
  (103, '103', 'Rut', NULL, 'Leftbefore', 'F'), (104, '104', 'Nils', NULL, 'Leftyesterday', 'M'),
  (105, '105', 'Elsa', NULL, 'Leavestoday', 'F'), (106, '106', 'Lars', NULL, 'Noentry', 'M'),
  (107, '107', 'Freja', NULL, 'Northmiddle', 'F'), (108, '', 'Olle', NULL, 'Nokey', 'M'),
  (109, '109', 'Prince', 'R', '', 'M'), (110, '110', 'Tove', NULL, 'Oncutoff', 'F'),
  (111, '111', 'Pia', NULL, 'Online', 'F'))
SELECT f.funiq, f.facuniq, 'S' || f.funiq, 'Mx.', f.first, f.middle, f.last, f.g, 'W', printf('1980-02-%02d', f.funiq % 28 + 1),
       'MA', 'EA', (f.funiq - 60) || ' Harbor Street', 'Riverbend', 'MN', '55301', 'Y', 'N',
       lower(f.first) || '.staff' || f.funiq || '@riverbend.k12.mn.us', 'US', 'USA', 'M', NULL
FROM f;
UPDATE facdemo SET stunotes = 'Coaches soccer.' || char(13, 10) || 'Room' || char(9) || 'A112' WHERE funiq = 101;

INSERT INTO facstat (funiq, facuniq, trkuniq, jobc, sprvisec, edate, xdate)
SELECT d.funiq, d.facuniq, 1, 'TCH', 'N', r.prev_first_day, NULL FROM r JOIN facdemo AS d
WHERE d.funiq IN (101, 102, 108, 109)
UNION ALL SELECT 102, '102', 2, 'AIDE', 'N', r.first_day, NULL FROM r
UNION ALL SELECT 103, '103', 1, 'TCH', 'N', r.prev_first_day, r.before_cutoff FROM r
UNION ALL SELECT 104, '104', 1, 'TCH', 'N', r.prev_first_day, r.yesterday FROM r
UNION ALL SELECT 105, '105', 1, 'NURS', 'N', r.prev_first_day, r.ref FROM r
UNION ALL SELECT 106, '106', 1, 'TCH', 'N', NULL, NULL FROM r
UNION ALL SELECT 107, '107', 3, 'TCH', 'N', r.prev_first_day, NULL FROM r
UNION ALL SELECT 110, '110', 1, 'TCH', 'Y', r.prev_first_day, r.cutoff FROM r
UNION ALL SELECT 111, '111', 6, 'TCH', 'N', r.first_day, NULL FROM r;

-- Phones: 101 a home phone and the school's line with an extension, 102 a number that
-- phones does not hold, 103 (gone) a home phone.
INSERT INTO phones (phnnumber, phntypec) VALUES ('(612) 555-0121', 'H'), ('(612) 555-0123', 'H');
INSERT INTO facphone (funiq, phnnumber, phnextn) VALUES
  (101, '(612) 555-0121', NULL), (101, '(612) 555-1000', '4101'), (102, '(612) 555-0198', NULL),
  (103, '(612) 555-0123', '');

-- Contacts: 111 is a contact of 101 and 102 and has two phones, 112 one of 103.
INSERT INTO contacts (conuniq, title, firstname, middlename, lastname, homeaddr1, homeaddr2, homecity, homestate,
                      homezip, homecntryc, employer, occupation, primlangc, emailaddr) VALUES
  (111, 'Mr.', 'Bo', NULL, 'Sharedcontact', '5 Harbor Street', NULL, 'Riverbend', 'MN', '55301', 'USA',
   'Lakeside Foods', 'Driver', 'SO', 'bo.shared@example.net'),
  (112, 'Ms.', 'Ylva', NULL, 'Gonecontact', '6 Harbor Street', NULL, 'Riverbend', 'MN', '55301', 'USA', NULL, NULL,
   'EN', NULL);
INSERT INTO faccon (funiq, conuniq, contypec, relatec) VALUES
  (101, 111, 'E', 'FR'), (102, 111, 'E', 'GU'), (103, 112, 'E', 'SP');
INSERT INTO phones (phnnumber, phntypec) VALUES ('(612) 555-0131', 'C'), ('(612) 555-0132', 'H'), ('(612) 555-0133', 'C');
INSERT INTO conphone (conuniq, phnnumber, phnextn) VALUES
  (111, '(612) 555-0131', NULL), (111, '(612) 555-0132', '7'), (112, '(612) 555-0133', NULL);

-- Riverbend Online Academy: school 5 (code 103) with track 6, which has no calendar
-- and no structure; student 50 in its one section (303, meeting 303), absent on D;
-- teacher 111.
INSERT INTO school (schuniq, schoolc, schyear, schdistc, schname)
SELECT 5, '103', y, '1', 'Riverbend Online Academy' FROM r;
INSERT INTO track (trkuniq, schoolc, schyear) SELECT 6, '103', y FROM r;
INSERT INTO trkcrs (trkcrsuniq, crsuniq, trkuniq) VALUES (302, 1101, 6);
INSERT INTO mstsched (mstuniq, trkcrsuniq, funiq, sectsize) VALUES (303, 302, 111, 40);
INSERT INTO mstmeet (meetuniq, mstuniq, termc, cycldayn, periodn, classroom) VALUES (303, 303, 'YR', 0, 1, 'WEB');
INSERT INTO studemo (suniq, stuuniq, ident, firstname, lastname, genderc, birthdate, homelangc, primlangc)
SELECT 50, 850, 'C050', 'Mira', 'Online', 'F', (y - 15) || '-05-05', 'EN', 'EN' FROM r;
INSERT INTO stustat (suniq, stuuniq, trkuniq, graden, edate, xdate) SELECT 50, 850, 6, 10, first_day, NULL FROM r;
INSERT INTO stusched (suniq, meetuniq, edate, xdate) SELECT 50, 303, first_day, NULL FROM r;
INSERT INTO attend (suniq, meetuniq, ddate, attendc) SELECT 50, 303, att_day, 'A' FROM r;

-- Photos -------------------------------------------------------------------------------------
-- Students at Lakeside, track 1, each with one photo row of this year unless said:
--   30 JPEG      31 PNG        32 garbage bytes    33 zero bytes     34 NULL
--   35 SVG that points at a local file             36 MVG that does the same
--   37 a photo of last year only                   38 blank ident (the key names the file)
--   39 ident "12/34"             40 ident ".."      41, 42 the same ident "TWIN"
--   43 ident with a TAB          44 ident "../up"
INSERT INTO studemo (suniq, stuuniq, ident, firstname, lastname, genderc, birthdate, homelangc, primlangc)
WITH p(suniq, ident, first) AS (VALUES
  (30, 'C030', 'Jpeg'), (31, 'C031', 'Png'), (32, 'C032', 'Garbage'), (33, 'C033', 'Empty'), (34, 'C034', 'Null'),
  (35, 'C035', 'Svg'), (36, 'C036', 'Mvg'), (37, 'C037', 'Lastyear'), (38, '   ', 'Blank'), (39, '12/34', 'Slash'),
  (40, '..', 'Dots'), (41, 'TWIN', 'Twin'), (42, 'TWIN', 'Twin'), (43, 'Tab' || char(9) || 'Name', 'Tab'),
  (44, '../up', 'Up'))
SELECT p.suniq, 800 + p.suniq, p.ident, p.first, 'Photo', 'X', printf('%d-06-%02d', r.y - 16, p.suniq % 28 + 1), 'EN', 'EN'
FROM r JOIN p;
INSERT INTO stustat (suniq, stuuniq, trkuniq, graden, edate, xdate)
SELECT suniq, stuuniq, 1, 11, r.first_day, NULL FROM r JOIN studemo WHERE suniq BETWEEN 30 AND 44;
INSERT INTO stuphoto (suniq, schyear, stuphoto)
SELECT 30, r.y, (SELECT bytes FROM photo WHERE n = 1) FROM r
UNION ALL SELECT 31, r.y, (SELECT bytes FROM photo WHERE n = 4) FROM r
UNION ALL SELECT 32, r.y, X'00FF13A7C0DE5EED0BADF00D00FF13A7C0DE5EED0BADF00D' FROM r
UNION ALL SELECT 33, r.y, X'' FROM r
UNION ALL SELECT 34, r.y, NULL FROM r
UNION ALL SELECT 35, r.y, CAST('<?xml version="1.0"?><svg xmlns="http://www.w3.org/2000/svg" '
  || 'xmlns:xlink="http://www.w3.org/1999/xlink" width="40" height="40">'
  || '<image xlink:href="file:///etc/passwd" width="40" height="40"/></svg>' AS BLOB) FROM r
UNION ALL SELECT 36, r.y, CAST('push graphic-context' || char(10) || 'viewbox 0 0 40 40' || char(10)
  || 'image over 0,0 40,40 ''/etc/passwd''' || char(10) || 'pop graphic-context' || char(10) AS BLOB) FROM r
UNION ALL SELECT 37, r.y - 1, (SELECT bytes FROM photo WHERE n = 2) FROM r
UNION ALL SELECT 38, r.y, (SELECT bytes FROM photo WHERE n = 3) FROM r
UNION ALL SELECT 39, r.y, (SELECT bytes FROM photo WHERE n = 1) FROM r
UNION ALL SELECT 40, r.y, (SELECT bytes FROM photo WHERE n = 5) FROM r
UNION ALL SELECT 41, r.y, (SELECT bytes FROM photo WHERE n = 1) FROM r
UNION ALL SELECT 42, r.y, (SELECT bytes FROM photo WHERE n = 2) FROM r
UNION ALL SELECT 43, r.y, (SELECT bytes FROM photo WHERE n = 3) FROM r
UNION ALL SELECT 44, r.y, (SELECT bytes FROM photo WHERE n = 4) FROM r;

-- Staff photos: 101 JPEG, 102 PNG (and a JPEG of last year), 103 (left before the
-- cut-off) and 107 (North Middle) JPEG.
INSERT INTO facphoto (funiq, schyear, facphoto)
SELECT 101, r.y, (SELECT bytes FROM photo WHERE n = 2) FROM r
UNION ALL SELECT 102, r.y, (SELECT bytes FROM photo WHERE n = 4) FROM r
UNION ALL SELECT 102, r.y - 1, (SELECT bytes FROM photo WHERE n = 1) FROM r
UNION ALL SELECT 103, r.y, (SELECT bytes FROM photo WHERE n = 3) FROM r
UNION ALL SELECT 107, r.y, (SELECT bytes FROM photo WHERE n = 1) FROM r;

DROP VIEW r;
