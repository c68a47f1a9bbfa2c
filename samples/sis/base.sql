-- The generated part of the sample district: Riverbend School District (code '1')
-- with Lakeside High School (code '101') and North Middle School (code '102'), each
-- in the current school year and the one before. Everything is derived from the
-- two values in temp.params (reference date, size), so one date and one size always
-- give the same database.
--
-- Keys made here are 1000 or more, except the four school rows (schuniq 1 to 4)
-- and the five tracks (trkuniq 1 to 5), which the case files and tests name:
--
--   schuniq  school (schoolc)              schyear   tracks
--   1        Lakeside High School (101)    Y         1 (main), 2 (flex: school days stored as -1)
--   2        North Middle School (102)     Y         3
--   3        Lakeside High School (101)    Y-1       4
--   4        North Middle School (102)     Y-1       5
--
-- Y is the calendar year in which the current school year ends: the year after the
-- reference date's from July on, the reference date's year before.
--
-- Temporary tables left for the case files (they end with the build):
--   cfg    one row: ref, size, y, the counts of the size, and per year the first
--          and last school day (first_day, last_day; prev_first_day, prev_last_day)
--   sday   the school days of each school year: schyear, n (1 to 180), ddate
--   photo  the five portrait photos (photos.sql)

-- Parameters ---------------------------------------------------------------------------

CREATE TEMP TABLE cfg AS
SELECT ref, size,
       CAST(strftime('%Y', ref) AS INTEGER) + (CAST(strftime('%m', ref) AS INTEGER) >= 7) AS y,
       CASE size WHEN 'small' THEN 20 WHEN 'medium' THEN 200 ELSE 1800 END AS lhs_students,
       CASE size WHEN 'small' THEN 10 WHEN 'medium' THEN 100 ELSE 1200 END AS nms_students,
       CASE size WHEN 'small' THEN 8 WHEN 'medium' THEN 24 ELSE 150 END AS lhs_staff,
       CASE size WHEN 'small' THEN 6 WHEN 'medium' THEN 14 ELSE 100 END AS nms_staff,
       CASE size WHEN 'small' THEN 4 WHEN 'medium' THEN 6 ELSE 8 END AS periods,
       CASE size WHEN 'small' THEN 10 WHEN 'medium' THEN 25 ELSE 28 END AS class_size,
       CASE size WHEN 'small' THEN 4 WHEN 'medium' THEN 3 ELSE 1 END AS photo_every,
       size = 'large' AS att_every_period   -- large: a row for every student-period of the year
FROM params;

CREATE TEMP TABLE nums AS
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 3999)
SELECT i FROM n;

-- Calendar -----------------------------------------------------------------------------
-- A school year has 180 school days from the Monday on or after 24 August, without
-- weekends and holidays; its tracks have a calendar row for every date from 15 August
-- to 30 June.

CREATE TEMP TABLE yr AS
SELECT y AS schyear FROM cfg UNION ALL SELECT y - 1 FROM cfg;

CREATE TEMP TABLE caldate AS
SELECT yr.schyear, date((yr.schyear - 1) || '-08-15', '+' || nums.i || ' days') AS ddate
FROM yr JOIN nums ON date((yr.schyear - 1) || '-08-15', '+' || nums.i || ' days') <= yr.schyear || '-06-30';

CREATE TEMP TABLE holiday AS
WITH h(schyear, first, last) AS (
  SELECT schyear, date((schyear - 1) || '-09-01', 'weekday 1'), date((schyear - 1) || '-09-01', 'weekday 1') FROM yr    -- Labor Day
  UNION ALL SELECT schyear, date((schyear - 1) || '-11-01', 'weekday 4', '+21 days'),
                            date((schyear - 1) || '-11-01', 'weekday 4', '+22 days') FROM yr                              -- Thanksgiving
  UNION ALL SELECT schyear, (schyear - 1) || '-12-22', schyear || '-01-02' FROM yr                                        -- winter break
  UNION ALL SELECT schyear, date(schyear || '-01-01', 'weekday 1', '+14 days'),
                            date(schyear || '-01-01', 'weekday 1', '+14 days') FROM yr                                    -- Martin Luther King Jr. Day
  UNION ALL SELECT schyear, date(schyear || '-02-01', 'weekday 1', '+14 days'),
                            date(schyear || '-02-01', 'weekday 1', '+14 days') FROM yr                                    -- Presidents' Day
  UNION ALL SELECT schyear, date(schyear || '-04-01', 'weekday 1'), date(schyear || '-04-01', 'weekday 1', '+4 days') FROM yr -- spring break
  UNION ALL SELECT schyear, date(schyear || '-05-31', '-6 days', 'weekday 1'),
                            date(schyear || '-05-31', '-6 days', 'weekday 1') FROM yr                                     -- Memorial Day
)
SELECT * FROM h;

CREATE TEMP TABLE sday AS
SELECT schyear, n, ddate FROM (
  SELECT c.schyear, c.ddate, row_number() OVER (PARTITION BY c.schyear ORDER BY c.ddate) AS n
  FROM caldate AS c
  WHERE c.ddate >= date((c.schyear - 1) || '-08-24', 'weekday 1')
    AND strftime('%w', c.ddate) BETWEEN '1' AND '5'
    AND NOT EXISTS (SELECT 1 FROM holiday AS h WHERE h.schyear = c.schyear AND c.ddate BETWEEN h.first AND h.last)
) WHERE n <= 180;

-- Term numbers mark the first date of each term: 1 the first school day, 2 the 46th,
-- 3 the first of February, 4 the 136th school day, 5 the day after the last school
-- day (so that the last term has an end). Quarter 2 thus ends on 31 January.
CREATE TEMP TABLE termmark AS
SELECT schyear, 1 AS termnum, ddate FROM sday WHERE n = 1
UNION ALL SELECT schyear, 2, ddate FROM sday WHERE n = 46
UNION ALL SELECT schyear, 3, schyear || '-02-01' FROM yr
UNION ALL SELECT schyear, 4, ddate FROM sday WHERE n = 136
UNION ALL SELECT schyear, 5, date(ddate, '+1 day') FROM sday WHERE n = 180;

ALTER TABLE cfg ADD COLUMN first_day TEXT;
ALTER TABLE cfg ADD COLUMN last_day TEXT;
ALTER TABLE cfg ADD COLUMN prev_first_day TEXT;
ALTER TABLE cfg ADD COLUMN prev_last_day TEXT;
ALTER TABLE cfg ADD COLUMN att_until TEXT;
ALTER TABLE cfg ADD COLUMN elapsed INTEGER;      -- school days of this year up to the reference date
UPDATE cfg SET
  first_day = (SELECT ddate FROM sday WHERE schyear = cfg.y AND n = 1),
  last_day = (SELECT ddate FROM sday WHERE schyear = cfg.y AND n = 180),
  prev_first_day = (SELECT ddate FROM sday WHERE schyear = cfg.y - 1 AND n = 1),
  prev_last_day = (SELECT ddate FROM sday WHERE schyear = cfg.y - 1 AND n = 180),
  elapsed = (SELECT count(*) FROM sday WHERE schyear = cfg.y AND ddate <= cfg.ref);
UPDATE cfg SET att_until = CASE WHEN att_every_period THEN last_day ELSE ref END;

-- Schools and tracks -------------------------------------------------------------------

INSERT INTO zschdist VALUES ('1', 'Riverbend School District'), ('2', 'Lake County Schools');

INSERT INTO school (schuniq, schoolc, schyear, schdistc, schname)
SELECT 1, '101', y, '1', 'Lakeside High School' FROM cfg
UNION ALL SELECT 2, '102', y, '1', 'North Middle School' FROM cfg
UNION ALL SELECT 3, '101', y - 1, '1', 'Lakeside High School' FROM cfg
UNION ALL SELECT 4, '102', y - 1, '1', 'North Middle School' FROM cfg;

-- trk: the generator's view of a track. school 1 = Lakeside, 2 = North Middle;
-- flex marks Lakeside's second track (a small later-starting programme).
CREATE TEMP TABLE trk AS
SELECT 1 AS trkuniq, '101' AS schoolc, y AS schyear, 1 AS school, 0 AS flex, 1 AS current FROM cfg
UNION ALL SELECT 2, '101', y, 1, 1, 1 FROM cfg
UNION ALL SELECT 3, '102', y, 2, 0, 1 FROM cfg
UNION ALL SELECT 4, '101', y - 1, 1, 0, 0 FROM cfg
UNION ALL SELECT 5, '102', y - 1, 2, 0, 0 FROM cfg;

INSERT INTO track (trkuniq, schoolc, schyear) SELECT trkuniq, schoolc, schyear FROM trk;

-- Bell schedules: 10 * track + 1001 regular, + 1002 early release (every 20th school day).
INSERT INTO trkbelld (belluniq, trkuniq, descript)
SELECT 1000 + 10 * trkuniq + 1, trkuniq, CASE WHEN flex THEN 'Flex Regular' ELSE 'Regular Day' END FROM trk
UNION ALL
SELECT 1000 + 10 * trkuniq + 2, trkuniq, CASE WHEN flex THEN 'Flex Early Release' ELSE 'Early Release' END FROM trk;

INSERT INTO trkbell (belluniq, periodn, begtime, endtime)
SELECT b.belluniq, p.i,
       strftime('%H:%M', '2000-01-01 ' || CASE WHEN t.flex THEN '09:30' ELSE '08:00' END,
                '+' || ((p.i - 1) * CASE WHEN b.belluniq % 10 = 1 THEN 55 ELSE 35 END) || ' minutes'),
       strftime('%H:%M', '2000-01-01 ' || CASE WHEN t.flex THEN '09:30' ELSE '08:00' END,
                '+' || ((p.i - 1) * CASE WHEN b.belluniq % 10 = 1 THEN 55 ELSE 35 END
                        + CASE WHEN b.belluniq % 10 = 1 THEN 50 ELSE 30 END) || ' minutes')
FROM trkbelld AS b JOIN trk AS t ON t.trkuniq = b.trkuniq
JOIN nums AS p ON p.i BETWEEN 1 AND (SELECT periods FROM cfg);

INSERT INTO trkcycle (trkuniq, cycldayn, cycldayc, descript)
SELECT t.trkuniq, d.i, 'D' || d.i, 'Day ' || d.i FROM trk AS t JOIN nums AS d ON d.i BETWEEN 1 AND 5;

INSERT INTO trkper (trkuniq, periodn, periodc)
SELECT t.trkuniq, p.i, 'P' || p.i FROM trk AS t JOIN nums AS p ON p.i BETWEEN 1 AND (SELECT periods FROM cfg);

-- A school day has cycle day 1 to 5 in turn and a bell schedule; other dates have 0.
INSERT INTO trkcal (trkuniq, ddate, yearday, termnum, cycldayn, belluniq, isschday)
SELECT t.trkuniq, c.ddate,
       row_number() OVER (PARTITION BY t.trkuniq ORDER BY c.ddate),
       m.termnum,
       CASE WHEN s.n IS NULL THEN 0 ELSE (s.n - 1) % 5 + 1 END,
       CASE WHEN s.n IS NULL THEN 0 ELSE 1000 + 10 * t.trkuniq + CASE WHEN s.n % 20 = 10 THEN 2 ELSE 1 END END,
       CASE WHEN s.n IS NULL THEN 0 WHEN t.flex THEN -1 ELSE 1 END
FROM trk AS t
JOIN caldate AS c ON c.schyear = t.schyear
LEFT JOIN sday AS s ON s.schyear = c.schyear AND s.ddate = c.ddate
LEFT JOIN termmark AS m ON m.schyear = c.schyear AND m.ddate = c.ddate;

INSERT INTO zterm (termc, descript, trmstart, trmend) VALUES
  ('Q1', 'Quarter 1', '1', '2'), ('Q2', 'Quarter 2', '2', '3'), ('Q3', 'Quarter 3', '3', '4'),
  ('Q4', 'Quarter 4', '4', '5'), ('S1', 'Semester 1', '1', '3'), ('S2', 'Semester 2', '3', '5'),
  ('YR', 'Full Year', '1', '5');

INSERT INTO trkterms (trkuniq, termc)
SELECT t.trkuniq, z.termc FROM trk AS t JOIN zterm AS z ORDER BY t.trkuniq, z.termc;

-- Code tables --------------------------------------------------------------------------

INSERT INTO zgender VALUES ('F', 'Female'), ('M', 'Male'), ('X', 'Non-binary');
INSERT INTO zethnic VALUES ('W', 'White'), ('B', 'Black or African American'), ('H', 'Hispanic or Latino'),
  ('A', 'Asian'), ('I', 'American Indian or Alaska Native'), ('P', 'Native Hawaiian or Pacific Islander'),
  ('M', 'Two or more races');
INSERT INTO zlang VALUES ('EN', 'English'), ('ES', 'Spanish'), ('SO', 'Somali'), ('HM', 'Hmong'), ('VI', 'Vietnamese');
INSERT INTO zgrade VALUES ('6', 'Grade 6'), ('7', 'Grade 7'), ('8', 'Grade 8'), ('9', 'Grade 9'),
  ('10', 'Grade 10'), ('11', 'Grade 11'), ('12', 'Grade 12');
INSERT INTO zcitizen VALUES ('US', 'United States citizen'), ('PR', 'Permanent resident'), ('NC', 'Not a citizen');
INSERT INTO zcountry VALUES ('USA', 'United States'), ('MEX', 'Mexico'), ('SOM', 'Somalia'), ('VNM', 'Viet Nam'),
  ('LAO', 'Laos'), ('CAN', 'Canada');
INSERT INTO zinforel VALUES ('Y', 'Release allowed'), ('N', 'No release'), ('D', 'Directory information only');
INSERT INTO zmarital VALUES ('S', 'Single'), ('M', 'Married'), ('D', 'Divorced'), ('W', 'Widowed');
INSERT INTO zcontype VALUES ('P', 'Parent'), ('G', 'Guardian'), ('E', 'Emergency contact');
INSERT INTO zrelate VALUES ('MO', 'Mother'), ('FA', 'Father'), ('GM', 'Grandmother'), ('GF', 'Grandfather'),
  ('AU', 'Aunt'), ('SP', 'Spouse'), ('FR', 'Friend');
INSERT INTO zphntype VALUES ('H', 'Home'), ('C', 'Cell'), ('W', 'Work'), ('F', 'Fax');
-- No row for MUS (Concert Choir, Band): its code is written as it is.
INSERT INTO zdept VALUES ('ENG', 'English'), ('MATH', 'Mathematics'), ('SCI', 'Science'), ('SOC', 'Social Studies'),
  ('WL', 'World Languages'), ('ART', 'Visual Arts'), ('PE', 'Physical Education');
INSERT INTO zedulvl VALUES ('BA', 'Bachelor''s degree'), ('MA', 'Master''s degree'), ('PHD', 'Doctorate');
INSERT INTO zjob VALUES ('TCH', 'Teacher'), ('PRIN', 'Principal'), ('COUN', 'Counselor'), ('AIDE', 'Paraprofessional'),
  ('NURS', 'School nurse');
INSERT INTO zsprvise VALUES ('Y', 'Supervises staff'), ('N', 'No supervision');
INSERT INTO zbarunit VALUES ('EA', 'Riverbend Education Association'), ('AFT', 'Federation of Teachers'), ('NON', 'Non-union');
INSERT INTO zhlticd VALUES ('ASTH', 'Asthma'), ('ALLG', 'Food allergy'), ('DIAB', 'Diabetes'),
  ('ADHD', 'Attention deficit'), ('EPIL', 'Seizure disorder');
INSERT INTO zhlttrt VALUES ('INH', 'Inhaler'), ('EPI', 'Epinephrine pen'), ('INS', 'Insulin'),
  ('MED', 'Daily medication'), ('OBS', 'Observation');
INSERT INTO zhltserv VALUES ('ILL', 'Illness'), ('INJ', 'Injury'), ('MED', 'Medication given'), ('SCR', 'Screening');
INSERT INTO zimmtype VALUES ('DTAP', 'Diphtheria, tetanus, pertussis'), ('MMR', 'Measles, mumps, rubella'),
  ('HEPB', 'Hepatitis B'), ('VAR', 'Varicella'), ('POL', 'Polio');
INSERT INTO zbehave VALUES ('FIGHT', 'Fighting'), ('DISR', 'Disruptive behaviour'), ('BULLY', 'Bullying'),
  ('SKIP', 'Skipping class');
INSERT INTO zbhvact VALUES ('WARN', 'Warning'), ('DET', 'Detention'), ('CONF', 'Parent conference'),
  ('SUSP', 'Suspension');
INSERT INTO zinvolve VALUES ('OFF', 'Offender'), ('VIC', 'Victim'), ('WIT', 'Witness');
INSERT INTO zattend (attendc, descript, inclass, istardy) VALUES
  ('P', 'Present', 1, 0), ('A', 'Absent, unexcused', 0, 0), ('E', 'Absent, excused', 0, 0), ('T', 'Tardy', 1, 1);
INSERT INTO schlocat (locatuniq, descript) VALUES
  (1001, 'Classroom'), (1002, 'Hallway'), (1003, 'Cafeteria'), (1004, 'Gymnasium'), (1005, 'School bus'),
  (1006, 'Parking lot');
INSERT INTO rcdcomm (rcdcommc, descript, schoolc)
SELECT c.column1, c.column2, s.column1
FROM (VALUES ('C01', 'Works hard'), ('C02', 'Needs to complete homework'), ('C03', 'A pleasure to have in class'),
             ('C04', 'Absences affect progress'), ('C05', 'Participates actively')) AS c
JOIN (VALUES ('101'), ('102')) AS s
ORDER BY s.column1, c.column1;

-- Courses: a district catalogue; each track offers its school's courses ----------------
-- crsuniq 1101-1112 Lakeside, 1201-1208 North Middle. Earth Science carries its
-- department in lower case, which the department code table does not hold.

CREATE TEMP TABLE catalog (crsuniq INTEGER, school INTEGER, ord INTEGER, coursec TEXT, descript TEXT, deptc TEXT);
INSERT INTO catalog VALUES
  (1101, 1, 1, 'ENG9', 'English 9', 'ENG'), (1102, 1, 2, 'ALG1', 'Algebra I', 'MATH'),
  (1103, 1, 3, 'BIO', 'Biology', 'SCI'), (1104, 1, 4, 'USH', 'United States History', 'SOC'),
  (1105, 1, 5, 'ENG10', 'English 10', 'ENG'), (1106, 1, 6, 'GEOM', 'Geometry', 'MATH'),
  (1107, 1, 7, 'CHEM', 'Chemistry', 'SCI'), (1108, 1, 8, 'WH', 'World History', 'SOC'),
  (1109, 1, 9, 'SPAN1', 'Spanish I', 'WL'), (1110, 1, 10, 'ART1', 'Studio Art', 'ART'),
  (1111, 1, 11, 'ERTH', 'Earth Science', 'sci'), (1112, 1, 12, 'CHOIR', 'Concert Choir', 'MUS'),
  (1201, 2, 1, 'ENG6', 'English 6', 'ENG'), (1202, 2, 2, 'MATH6', 'Mathematics 6', 'MATH'),
  (1203, 2, 3, 'SCI6', 'Science 6', 'SCI'), (1204, 2, 4, 'SOC7', 'Social Studies 7', 'SOC'),
  (1205, 2, 5, 'ENG7', 'English 7', 'ENG'), (1206, 2, 6, 'MATH7', 'Mathematics 7', 'MATH'),
  (1207, 2, 7, 'PE7', 'Physical Education', 'PE'), (1208, 2, 8, 'BAND', 'Band', 'MUS');
INSERT INTO course (crsuniq, coursec, descript, deptc) SELECT crsuniq, coursec, descript, deptc FROM catalog;

-- trkcrsuniq = 2000 + 100 * track + the course's place in its school's catalogue.
INSERT INTO trkcrs (trkcrsuniq, crsuniq, trkuniq)
SELECT 2000 + 100 * t.trkuniq + c.ord, c.crsuniq, t.trkuniq
FROM trk AS t JOIN catalog AS c ON c.school = t.school;

-- Names ----------------------------------------------------------------------------------

CREATE TEMP TABLE fname (genderc TEXT, i INTEGER, name TEXT);
INSERT INTO fname SELECT 'F', key, value FROM json_each('["Emma","Olivia","Ava","Sophia","Mia","Amelia","Harper",
  "Evelyn","Abigail","Ella","Aaliyah","Hodan","Mai","Lucia","Ximena","Fatima","Grace","Chloe","Zoe","Nora"]');
INSERT INTO fname SELECT 'M', key, value FROM json_each('["Liam","Noah","Oliver","Elijah","James","William","Benjamin",
  "Lucas","Henry","Mateo","Abdi","Tou","Minh","Santiago","Jamal","Owen","Caleb","Isaac","Ethan","Leo"]');
INSERT INTO fname SELECT 'X', key, value FROM json_each('["Avery","Riley","Jordan","Quinn","Rowan"]');
CREATE TEMP TABLE lname (i INTEGER, name TEXT);
INSERT INTO lname SELECT key, value FROM json_each('["Anderson","Johnson","Nguyen","Hernandez","Olson","Peterson",
  "Garcia","Lee","Vang","Mohamed","Ali","Larson","Schmidt","Thompson","Martinez","Brown","Davis","Miller","Wilson",
  "Moore","Taylor","Thomas","Jackson","White","Harris","Martin","Lopez","Gonzalez","Clark","Lewis","Walker","Hall",
  "Young","Allen","King","Wright","Scott","Hill","Green","Adams"]');
CREATE TEMP TABLE street (i INTEGER, name TEXT);
INSERT INTO street SELECT key, value FROM json_each('["Maple Street","Oak Avenue","Cedar Lane","River Road",
  "Lake Drive","Birch Court","Elm Street","Pine Avenue","Prairie Way","Willow Lane"]');
CREATE TEMP TABLE employer (i INTEGER, name TEXT, phone TEXT);
INSERT INTO employer VALUES (0, 'Riverbend Medical Center', '(612) 555-3000'), (1, 'Lakeside Foods', '(612) 555-3100'),
  (2, 'Riverbend Public Works', '(612) 555-3200'), (3, 'North Star Logistics', '(651) 555-3300');
INSERT INTO phones (phnnumber, phntypec) SELECT phone, 'W' FROM employer;
CREATE TEMP TABLE occupation (i INTEGER, name TEXT);
INSERT INTO occupation SELECT key, value FROM json_each('["Nurse","Electrician","Accountant","Driver","Teacher",
  "Cook","Engineer","Sales associate","Homemaker","Machinist"]');

-- Staff ------------------------------------------------------------------------------------
-- funiq 5001.. at Lakeside, 5501.. at North Middle; staff 1 of a school is its
-- principal, 2 its counselor, the others teach. facuniq is funiq as text.

CREATE TEMP TABLE st AS
SELECT 5000 + i AS funiq, 1 AS school, '101' AS schoolc, i AS j FROM nums WHERE i BETWEEN 1 AND (SELECT lhs_staff FROM cfg)
UNION ALL
SELECT 5500 + i, 2, '102', i FROM nums WHERE i BETWEEN 1 AND (SELECT nms_staff FROM cfg);

INSERT INTO phones (phnnumber, phntypec) VALUES ('(612) 555-1000', 'W'), ('(612) 555-2000', 'W');

INSERT INTO facdemo (funiq, facuniq, ident, title, firstname, middlename, lastname, genderc, ethnicc, birthdate,
                     edulvlc, barunitc, homeaddr1, homeaddr2, homecity, homestate, homezip, addrverif, unlistaddr,
                     mailaddr1, mailaddr2, mailcity, mailstate, mailzip, emailaddr, url, citizenc, countryc,
                     maritalc, stunotes)
SELECT st.funiq, CAST(st.funiq AS TEXT), 'E' || st.funiq,
       CASE WHEN st.j = 1 THEN 'Dr.' WHEN g.genderc = 'F' THEN 'Ms.' WHEN g.genderc = 'M' THEN 'Mr.' ELSE 'Mx.' END,
       f.name, CASE WHEN st.funiq % 3 = 0 THEN NULL ELSE substr('ABCDEJKLMR', st.funiq % 10 + 1, 1) END,
       l.name, g.genderc, substr('WWWBHAIWM', st.funiq % 9 + 1, 1),
       date('1962-01-15', '+' || ((st.funiq * 397) % 11000) || ' days'),
       CASE WHEN st.j = 1 THEN 'PHD' WHEN st.funiq % 3 = 0 THEN 'MA' ELSE 'BA' END,
       CASE WHEN st.j = 1 THEN 'NON' WHEN st.funiq % 5 = 0 THEN 'AFT' ELSE 'EA' END,
       (100 + (st.funiq * 7) % 900) || ' ' || s.name, NULL, 'Riverbend', 'MN', '5530' || (st.funiq % 10),
       'Y', CASE WHEN st.funiq % 6 = 0 THEN 'Y' ELSE 'N' END,
       NULL, NULL, NULL, NULL, NULL,
       lower(f.name || '.' || l.name) || '@riverbend.k12.mn.us',
       CASE WHEN st.j > 2 AND st.funiq % 4 = 0 THEN 'https://riverbend.k12.mn.us/staff/' || st.funiq END,
       'US', 'USA', CASE WHEN st.funiq % 3 = 1 THEN 'S' ELSE 'M' END, NULL
FROM st
JOIN (SELECT funiq, CASE WHEN funiq % 23 = 0 THEN 'X' WHEN funiq % 2 = 0 THEN 'F' ELSE 'M' END AS genderc FROM st) AS g
  ON g.funiq = st.funiq
JOIN fname AS f ON f.genderc = g.genderc AND f.i = (st.funiq * 7) % (SELECT count(*) FROM fname AS x WHERE x.genderc = g.genderc)
JOIN lname AS l ON l.i = (st.funiq * 11 + 3) % 40
JOIN street AS s ON s.i = st.funiq % 10;

-- Every staff member works in the main track of the school this year (new hires,
-- every ninth, since the first school day) and last year; teachers of flex
-- sections get a status row in the flex track too (below).
INSERT INTO facstat (funiq, facuniq, trkuniq, jobc, sprvisec, edate, xdate)
SELECT st.funiq, CAST(st.funiq AS TEXT), t.trkuniq,
       CASE st.j WHEN 1 THEN 'PRIN' WHEN 2 THEN 'COUN' ELSE 'TCH' END,
       CASE st.j WHEN 1 THEN 'Y' ELSE 'N' END,
       CASE WHEN t.current THEN CASE WHEN st.j % 9 = 0 THEN cfg.first_day ELSE cfg.prev_first_day END
            ELSE cfg.prev_first_day END,
       CASE WHEN t.current THEN NULL ELSE cfg.prev_last_day END
FROM st JOIN trk AS t ON t.school = st.school AND t.flex = 0 JOIN cfg
WHERE t.current OR st.j % 9 <> 0;

INSERT INTO phones (phnnumber, phntypec) SELECT printf('(612) 4%02d-%04d', funiq / 10000, funiq % 10000), 'H' FROM st;
INSERT INTO facphone (funiq, phnnumber, phnextn)
SELECT funiq, printf('(612) 4%02d-%04d', funiq / 10000, funiq % 10000), NULL FROM st
UNION ALL
SELECT funiq, CASE school WHEN 1 THEN '(612) 555-1000' ELSE '(612) 555-2000' END, CAST(100 + j AS TEXT) FROM st;

-- An emergency contact for every second staff member: conuniq 40000 + funiq.
INSERT INTO contacts (conuniq, title, firstname, middlename, lastname, homeaddr1, homeaddr2, homecity, homestate,
                      homezip, homecntryc, employer, occupation, primlangc, emailaddr)
SELECT 40000 + d.funiq, NULL, f.name, NULL, d.lastname, d.homeaddr1, NULL, d.homecity, d.homestate, d.homezip, 'USA',
       e.name, o.name, 'EN', lower(f.name || '.' || d.lastname) || '@example.net'
FROM facdemo AS d JOIN st ON st.funiq = d.funiq
JOIN occupation AS o ON o.i = d.funiq % 10
JOIN fname AS f ON f.genderc = CASE WHEN d.genderc = 'F' THEN 'M' ELSE 'F' END AND f.i = (d.funiq * 3) % 20
JOIN employer AS e ON e.i = d.funiq % 4
WHERE d.funiq % 2 = 0;
INSERT INTO faccon (funiq, conuniq, contypec, relatec)
SELECT conuniq - 40000, conuniq, 'E', 'SP' FROM contacts WHERE conuniq > 40000;
INSERT INTO phones (phnnumber, phntypec)
SELECT printf('(612) 8%02d-%04d', conuniq / 10000, conuniq % 10000), 'C' FROM contacts WHERE conuniq > 40000;
INSERT INTO conphone (conuniq, phnnumber, phnextn)
SELECT conuniq, printf('(612) 8%02d-%04d', conuniq / 10000, conuniq % 10000), NULL FROM contacts WHERE conuniq > 40000
UNION ALL
SELECT c.conuniq, e.phone, CAST(200 + c.conuniq % 700 AS TEXT)
FROM contacts AS c JOIN employer AS e ON e.name = c.employer WHERE c.conuniq > 40000;

INSERT INTO facphoto (funiq, schyear, facphoto)
SELECT st.funiq, cfg.y, p.bytes FROM st JOIN cfg JOIN photo AS p ON p.n = st.funiq % 5 + 1
WHERE st.j % cfg.photo_every = 0;

-- Students -----------------------------------------------------------------------------
-- suniq 10001.. : Lakeside first, then North Middle. One student in ten at Lakeside is
-- in the flex track. Every eighth student is the younger sibling of the one before
-- and shares the family (name, address, home phone, contacts).

CREATE TEMP TABLE stu AS
SELECT n, 10000 + n AS suniq, school, k, trkuniq, grade,
       CASE WHEN n % 8 = 1 AND n > 1 THEN n - 1 ELSE n END AS fam,
       CASE WHEN n % 29 = 0 THEN 'X' WHEN n % 2 = 1 THEN 'F' ELSE 'M' END AS genderc
FROM (
  SELECT i AS n, 1 AS school, i AS k, CASE WHEN i % 10 = 0 THEN 2 ELSE 1 END AS trkuniq, 9 + i % 4 AS grade
  FROM nums WHERE i BETWEEN 1 AND (SELECT lhs_students FROM cfg)
  UNION ALL
  SELECT (SELECT lhs_students FROM cfg) + i, 2, i, 3, 6 + i % 3
  FROM nums WHERE i BETWEEN 1 AND (SELECT nms_students FROM cfg)
);

CREATE TEMP TABLE family AS
SELECT DISTINCT stu.fam, l.name AS lastname, (100 + (stu.fam * 37) % 8900) || ' ' || s.name AS addr1,
       CASE WHEN stu.fam % 11 = 0 THEN 'Apt ' || (1 + stu.fam % 30) END AS addr2,
       '5530' || (stu.fam % 10) AS zip,
       printf('(612) 3%02d-%04d', stu.fam / 10000, stu.fam % 10000) AS homephone,
       CASE WHEN stu.fam % 9 = 0 THEN 'ES' WHEN stu.fam % 13 = 0 THEN 'SO' WHEN stu.fam % 17 = 0 THEN 'HM' ELSE 'EN' END AS lang
FROM stu JOIN lname AS l ON l.i = (stu.fam * 13 + 5) % 40 JOIN street AS s ON s.i = (stu.fam * 3) % 10;

INSERT INTO phones (phnnumber, phntypec) SELECT homephone, 'H' FROM family;

INSERT INTO studemo (suniq, stuuniq, ident, stateid, firstname, middlename, lastname, nickname, genderc, ethnicc,
                     birthdate, birthplace, gradyear, homelangc, primlangc, homeaddr1, homeaddr2, homecity, homestate,
                     homezip, addrverif, unlistaddr, mailaddr1, mailaddr2, mailcity, mailstate, mailzip, emailaddr,
                     url, phnnumber, phntypec, phnmsg, citizenc, countryc, geocode, maritalc, migrantnum, inforelc,
                     counsfuniq, stunotes)
SELECT stu.suniq, 700000 + stu.n, CAST(2400000 + stu.n AS TEXT), printf('MN%08d', 31000000 + stu.n * 37),
       f.name, CASE WHEN stu.n % 4 = 0 THEN NULL ELSE m.name END, fam.lastname,
       CASE WHEN stu.n % 15 = 0 THEN substr(f.name, 1, 3) END,
       stu.genderc, substr('WWWWBHAAIPMW', stu.fam % 12 + 1, 1),
       date((cfg.y - stu.grade - 6) || '-09-01', '+' || ((stu.n * 37) % 365) || ' days'),
       CASE stu.fam % 5 WHEN 0 THEN 'Minneapolis, MN' WHEN 1 THEN 'Riverbend, MN' WHEN 2 THEN 'Saint Paul, MN'
                        WHEN 3 THEN CASE fam.lang WHEN 'ES' THEN 'Guadalajara, Mexico' WHEN 'SO' THEN 'Mogadishu, Somalia'
                                                  ELSE 'Duluth, MN' END
                        ELSE 'Riverbend, MN' END,
       cfg.y + 12 - stu.grade, fam.lang, CASE WHEN fam.lang = 'ES' AND stu.n % 2 = 0 THEN 'EN' ELSE fam.lang END,
       fam.addr1, fam.addr2, 'Riverbend', 'MN', fam.zip,
       CASE WHEN stu.n % 7 = 0 THEN 'N' ELSE 'Y' END, CASE WHEN stu.n % 20 = 0 THEN 'Y' ELSE 'N' END,
       CASE WHEN stu.fam % 15 = 0 THEN 'PO Box ' || (100 + stu.fam % 800) END, NULL,
       CASE WHEN stu.fam % 15 = 0 THEN 'Riverbend' END, CASE WHEN stu.fam % 15 = 0 THEN 'MN' END,
       CASE WHEN stu.fam % 15 = 0 THEN '55300' END,
       lower(f.name || '.' || fam.lastname) || stu.n || '@students.riverbend.k12.mn.us', NULL,
       fam.homephone, 'H', CASE WHEN stu.n % 6 = 0 THEN 'Call after 5 pm' END,
       CASE WHEN fam.lang IN ('SO', 'HM') AND stu.n % 3 = 0 THEN 'PR' ELSE 'US' END,
       CASE fam.lang WHEN 'ES' THEN CASE WHEN stu.n % 3 = 0 THEN 'MEX' ELSE 'USA' END
                     WHEN 'SO' THEN CASE WHEN stu.n % 3 = 0 THEN 'SOM' ELSE 'USA' END ELSE 'USA' END,
       'G' || (100 + stu.fam % 37), 'S', CASE WHEN stu.n % 31 = 0 THEN 'MIG' || (5000 + stu.n) END,
       CASE stu.n % 10 WHEN 3 THEN 'N' WHEN 7 THEN 'D' ELSE 'Y' END,
       CASE stu.school WHEN 1 THEN 5002 ELSE 5502 END,
       CASE WHEN stu.n % 9 = 0 THEN 'Rides bus ' || (10 + stu.fam % 20) END
FROM stu JOIN cfg JOIN family AS fam ON fam.fam = stu.fam
JOIN fname AS f ON f.genderc = stu.genderc
  AND f.i = (stu.n * 7 + stu.k) % (SELECT count(*) FROM fname AS x WHERE x.genderc = stu.genderc)
JOIN fname AS m ON m.genderc = CASE stu.genderc WHEN 'X' THEN 'F' ELSE stu.genderc END AND m.i = (stu.n * 3 + 1) % 20;

-- Enrolment: this year from the first school day (every eleventh student from the
-- 25th), last year in the same school for every grade but the lowest.
INSERT INTO stustat (suniq, stuuniq, trkuniq, graden, edate, xdate)
SELECT stu.suniq, 700000 + stu.n, stu.trkuniq, stu.grade,
       CASE WHEN stu.n % 11 = 5 THEN (SELECT ddate FROM sday WHERE schyear = cfg.y AND n = 25) ELSE cfg.first_day END,
       NULL
FROM stu JOIN cfg
UNION ALL
SELECT stu.suniq, 700000 + stu.n, CASE stu.school WHEN 1 THEN 4 ELSE 5 END, stu.grade - 1,
       cfg.prev_first_day, cfg.prev_last_day
FROM stu JOIN cfg
WHERE stu.grade > CASE stu.school WHEN 1 THEN 9 ELSE 6 END;

INSERT INTO stuphoto (suniq, schyear, stuphoto)
SELECT stu.suniq, cfg.y, p.bytes FROM stu JOIN cfg JOIN photo AS p ON p.n = stu.n % 5 + 1
WHERE stu.n % cfg.photo_every = 0;

-- Lockers: one for every student (Lakeside halls A-D, North Middle halls M-N), and a
-- few spare ones; lockeruniq 30000 + n, spares 39001..
INSERT INTO lockers (lockeruniq, lockerid, curcomb)
SELECT 30000 + stu.n,
       CASE stu.school WHEN 1 THEN substr('ABCDEFGH', stu.k / 500 + 1, 1) ELSE substr('MNOPQRST', stu.k / 500 + 1, 1) END
         || '-' || printf('%03d', stu.k % 500 + 1),
       printf('%02d-%02d-%02d', (stu.n * 7) % 40, (stu.n * 13 + 5) % 40, (stu.n * 29 + 11) % 40)
FROM stu
UNION ALL
SELECT 39000 + i, 'Z-' || printf('%03d', i), printf('%02d-%02d-%02d', i * 3, i * 5 % 40, i * 7 % 40)
FROM nums WHERE i BETWEEN 1 AND 5;
INSERT INTO stulockr (suniq, lockeruniq) SELECT suniq, 30000 + n FROM stu;

-- Contacts of a family: conuniq 20000 + 3 * family + 1 (mother, or a guardian in one
-- family in seven), + 2 (father, not in one family in five), + 3 (a grandmother as
-- emergency contact, one family in three).
CREATE TEMP TABLE fcon AS
SELECT fam, 20000 + 3 * fam + 1 AS conuniq, 1 AS j FROM family
UNION ALL SELECT fam, 20000 + 3 * fam + 2, 2 FROM family WHERE fam % 5 <> 0
UNION ALL SELECT fam, 20000 + 3 * fam + 3, 3 FROM family WHERE fam % 3 = 0;

INSERT INTO contacts (conuniq, title, firstname, middlename, lastname, homeaddr1, homeaddr2, homecity, homestate,
                      homezip, homecntryc, employer, occupation, primlangc, emailaddr)
SELECT c.conuniq, CASE c.j WHEN 2 THEN 'Mr.' ELSE 'Mrs.' END, f.name,
       CASE WHEN c.conuniq % 3 = 0 THEN substr('ABCDEFGHJKLMNPRST', c.conuniq % 17 + 1, 1) END,
       fam.lastname, CASE WHEN c.j = 3 THEN (200 + c.fam % 700) || ' Sunset Boulevard' ELSE fam.addr1 END,
       CASE WHEN c.j = 3 THEN NULL ELSE fam.addr2 END, 'Riverbend', 'MN',
       CASE WHEN c.j = 3 THEN '55309' ELSE fam.zip END,
       CASE fam.lang WHEN 'ES' THEN CASE WHEN c.j = 3 THEN 'MEX' ELSE 'USA' END ELSE 'USA' END,
       CASE WHEN c.j < 3 AND c.conuniq % 4 <> 0 THEN e.name END,
       CASE WHEN c.j < 3 THEN o.name ELSE 'Retired' END,
       CASE WHEN c.j = 3 THEN fam.lang WHEN fam.lang = 'ES' AND c.j = 2 THEN 'ES' ELSE fam.lang END,
       CASE WHEN c.j < 3 THEN lower(f.name || '.' || fam.lastname) || c.fam || '@example.com' END
FROM fcon AS c JOIN family AS fam ON fam.fam = c.fam
JOIN fname AS f ON f.genderc = CASE c.j WHEN 2 THEN 'M' ELSE 'F' END AND f.i = (c.conuniq * 11) % 20
JOIN employer AS e ON e.i = c.conuniq % 4
JOIN occupation AS o ON o.i = c.conuniq % 10;

INSERT INTO stucon (suniq, conuniq, contypec, relatec)
SELECT stu.suniq, c.conuniq,
       CASE WHEN c.j = 3 THEN 'E' WHEN c.j = 1 AND c.fam % 7 = 0 THEN 'G' ELSE 'P' END,
       CASE WHEN c.j = 3 THEN 'GM' WHEN c.j = 1 AND c.fam % 7 = 0 THEN 'AU' WHEN c.j = 1 THEN 'MO' ELSE 'FA' END
FROM stu JOIN fcon AS c ON c.fam = stu.fam
ORDER BY stu.suniq, c.j;

-- Phones of a contact: the family's home phone (parents), a cell phone of their own,
-- and the employer's line with an extension for those who work there.
INSERT INTO phones (phnnumber, phntypec)
SELECT printf('(612) 7%02d-%04d', conuniq / 10000 % 100, conuniq % 10000), 'C' FROM fcon;
INSERT INTO conphone (conuniq, phnnumber, phnextn)
SELECT c.conuniq, fam.homephone, NULL FROM fcon AS c JOIN family AS fam ON fam.fam = c.fam WHERE c.j < 3
UNION ALL
SELECT c.conuniq, printf('(612) 7%02d-%04d', c.conuniq / 10000 % 100, c.conuniq % 10000), NULL FROM fcon AS c
UNION ALL
SELECT c.conuniq, e.phone, CAST(1000 + c.fam % 9000 AS TEXT)
FROM fcon AS c JOIN contacts AS k ON k.conuniq = c.conuniq JOIN employer AS e ON e.name = k.employer
WHERE c.conuniq % 2 = 0;

-- Sections and schedules -----------------------------------------------------------------
-- In every track and period the students are spread over enough sections of
-- class_size (one in the flex track). mstuniq = 10000 * track + 100 * period + the
-- section's number; its meetings, one per cycle day 1-5, are 10 * mstuniq + cycle day.

CREATE TEMP TABLE trksize AS
SELECT t.trkuniq, t.school, t.flex, t.current,
       CASE WHEN t.flex THEN 1
            ELSE max(1, (c.n + cfg.class_size - 1) / cfg.class_size) END AS sections,
       (SELECT count(*) FROM st WHERE st.school = t.school) - 2 AS teachers
FROM trk AS t JOIN cfg
JOIN (SELECT t2.trkuniq,
             (SELECT count(*) FROM stu WHERE stu.trkuniq = t2.trkuniq
                                          OR (t2.current = 0 AND stu.school = t2.school AND stu.trkuniq <> 2)) AS n
      FROM trk AS t2) AS c ON c.trkuniq = t.trkuniq;

CREATE TEMP TABLE sect AS
SELECT z.trkuniq * 10000 + p.i * 100 + s.i + 1 AS mstuniq, z.trkuniq, z.school, p.i AS periodn, s.i AS secno,
       CASE WHEN z.flex THEN ((p.i - 1) * 3) % nc.n + 1 ELSE ((p.i - 1) + s.i * cfg.periods) % nc.n + 1 END AS ord,
       3 + CASE WHEN z.flex THEN ((SELECT sections FROM trksize AS m WHERE m.trkuniq = 1) + p.i) % z.teachers
                ELSE (s.i + p.i) % z.teachers END AS teacher,
       CASE WHEN z.flex THEN 12 ELSE cfg.class_size + 2 END AS sectsize
FROM trksize AS z JOIN cfg
JOIN nums AS p ON p.i BETWEEN 1 AND cfg.periods
JOIN nums AS s ON s.i < z.sections
JOIN (SELECT school, count(*) AS n FROM catalog GROUP BY school) AS nc ON nc.school = z.school;

INSERT INTO mstsched (mstuniq, trkcrsuniq, funiq, sectsize)
SELECT mstuniq, 2000 + 100 * trkuniq + ord, CASE school WHEN 1 THEN 5000 ELSE 5500 END + teacher, sectsize FROM sect;

INSERT INTO mstmeet (meetuniq, mstuniq, termc, cycldayn, periodn, classroom)
SELECT 10 * s.mstuniq + d.i, s.mstuniq, 'YR', d.i, s.periodn,
       CASE s.school WHEN 1 THEN 'A' ELSE 'B' END || (100 + s.teacher)
FROM sect AS s JOIN nums AS d ON d.i BETWEEN 1 AND 5;

-- Teachers of flex sections work in the flex track too.
INSERT INTO facstat (funiq, facuniq, trkuniq, jobc, sprvisec, edate, xdate)
SELECT DISTINCT m.funiq, CAST(m.funiq AS TEXT), 2, 'TCH', 'N', cfg.first_day, NULL
FROM mstsched AS m JOIN sect AS s ON s.mstuniq = m.mstuniq JOIN cfg WHERE s.trkuniq = 2;

CREATE TEMP TABLE sched AS
SELECT r.suniq, s.mstuniq, r.edate
FROM (SELECT stu.suniq, stu.trkuniq, e.edate, row_number() OVER (PARTITION BY stu.trkuniq ORDER BY stu.suniq) AS r
      FROM stu JOIN stustat AS e ON e.suniq = stu.suniq AND e.trkuniq = stu.trkuniq) AS r
JOIN trksize AS z ON z.trkuniq = r.trkuniq
JOIN sect AS s ON s.trkuniq = r.trkuniq AND s.secno = (r.r + s.periodn * 7) % z.sections;

INSERT INTO stusched (suniq, meetuniq, edate, xdate)
SELECT c.suniq, m.meetuniq, c.edate, NULL
FROM sched AS c JOIN mstmeet AS m ON m.mstuniq = c.mstuniq
ORDER BY c.suniq, m.meetuniq;

-- Period attendance: a code for a scheduled student on each school day whose cycle
-- day the meeting has, up to the reference date. Small and medium keep only the
-- exceptions (absent, excused, tardy), as most schools do; large has a row for
-- every student-period of the whole year ("P" when present).
INSERT INTO attend (suniq, meetuniq, ddate, attendc)
SELECT suniq, meetuniq, ddate, CASE WHEN h < 30 THEN 'A' WHEN h < 45 THEN 'T' WHEN h < 55 THEN 'E' ELSE 'P' END
FROM (
  SELECT s.suniq, s.meetuniq, c.ddate,
         (s.suniq * 7919 + s.meetuniq * 104729 + CAST(julianday(c.ddate) AS INTEGER) * 15485863) % 1000003 % 1000 AS h
  FROM stusched AS s
  JOIN mstmeet AS m ON m.meetuniq = s.meetuniq
  JOIN sect AS x ON x.mstuniq = m.mstuniq
  JOIN trkcal AS c ON c.trkuniq = x.trkuniq AND c.cycldayn = m.cycldayn AND c.isschday <> 0
  JOIN cfg
  WHERE c.ddate >= s.edate AND c.ddate <= cfg.att_until
)
WHERE h < 55 OR (SELECT att_every_period FROM cfg)
ORDER BY ddate, suniq, meetuniq;

-- Report cards -----------------------------------------------------------------------------
-- A record per student, section and quarter that has ended before the reference date,
-- with a letter grade and, for every second record, a citizenship mark.

CREATE TEMP TABLE quarter AS
SELECT a.termnum AS q, 'Q' || a.termnum AS termc, date(b.ddate, '-1 day') AS last
FROM termmark AS a JOIN termmark AS b ON b.schyear = a.schyear AND b.termnum = a.termnum + 1
JOIN cfg ON a.schyear = cfg.y
WHERE a.termnum <= 4 AND date(b.ddate, '-1 day') < cfg.ref;

INSERT INTO sturcd (sturcduniq, suniq, mstuniq, termc, comment1, comment2, comment3, comment4, perabsent, pertardy)
SELECT 100000 + row_number() OVER (ORDER BY c.suniq, c.mstuniq, q.q), c.suniq, c.mstuniq, q.termc,
       CASE (c.suniq + c.mstuniq + q.q * 7) % 10 WHEN 0 THEN 'C01' WHEN 1 THEN 'C03' WHEN 2 THEN 'C05' WHEN 3 THEN 'C02' END,
       CASE (c.suniq + c.mstuniq + q.q * 7) % 10 WHEN 1 THEN 'C05' WHEN 3 THEN 'C04' END,
       NULL, NULL,
       (c.suniq * 3 + c.mstuniq + q.q) % 4, (c.suniq + q.q * 5) % 3
FROM sched AS c JOIN quarter AS q;

CREATE TEMP TABLE letter (i INTEGER, mark TEXT);
INSERT INTO letter SELECT key, value FROM json_each('["A","A-","B+","B","B-","C+","C","C-","D","F","A","B"]');
INSERT INTO rcdmarks (sturcduniq, marktypc, markawd)
SELECT r.sturcduniq, 'LG', l.mark FROM sturcd AS r JOIN letter AS l ON l.i = (r.sturcduniq * 7 + r.suniq) % 12
UNION ALL
SELECT sturcduniq, 'CIT', substr('OSSN', sturcduniq % 4 + 1, 1) FROM sturcd WHERE sturcduniq % 2 = 0
ORDER BY 1, 2;

-- Health -----------------------------------------------------------------------------------
-- Doctors 1001-1006, dentists 1011-1014, one address each. Every student has a health
-- record (hltuniq 60000 + n); three in four name a doctor, two in three a dentist.

INSERT INTO hltprvdr (prvuniq, prvname, vendornum) VALUES
  (1001, 'Riverbend Family Clinic', 'V-20114'), (1002, 'Amina Yusuf, MD', 'V-20187'),
  (1003, 'Lakeside Pediatrics', 'V-20203'), (1004, 'North Star Health Partners', NULL),
  (1005, 'Daniel Okafor, MD', 'V-20311'), (1006, 'Prairie Community Health', 'V-20342'),
  (1011, 'Bright Smiles Dental', 'V-30102'), (1012, 'Helen Vu, DDS', 'V-30118'),
  (1013, 'Riverbend Dental Group', NULL), (1014, 'Carlos Rivera, DDS', 'V-30175');
INSERT INTO hltpaddr (prvuniq, addr1, addr2, city, state, zip, phnnumber, phnextn)
SELECT prvuniq, (300 + prvuniq % 97) || ' Main Street', CASE WHEN prvuniq % 2 = 0 THEN 'Suite ' || (100 + prvuniq % 50) END,
       'Riverbend', 'MN', '5530' || (prvuniq % 10), printf('(612) 555-%04d', 4000 + prvuniq % 100),
       CASE WHEN prvuniq % 3 = 0 THEN CAST(10 + prvuniq % 90 AS TEXT) END
FROM hltprvdr;

INSERT INTO health (hltuniq, auniq, atype, docuniq, denuniq)
SELECT 60000 + n, suniq, 'S', CASE WHEN n % 4 <> 0 THEN 1001 + n % 6 END, CASE WHEN n % 3 <> 0 THEN 1011 + n % 4 END
FROM stu;

INSERT INTO hlthist (hlthisuniq, suniq, ddate, hlticdc, hlttrtc, hltnotes)
SELECT 70000 + stu.n, stu.suniq, date(d.birthdate, '+' || (3 + stu.n % 8) || ' years'),
       substr('ASTHALLGDIABADHDEPIL', (stu.n / 5 % 5) * 4 + 1, 4),
       CASE stu.n / 5 % 5 WHEN 0 THEN 'INH' WHEN 1 THEN 'EPI' WHEN 2 THEN 'INS' WHEN 3 THEN 'MED' ELSE 'OBS' END,
       CASE WHEN stu.n % 10 = 0 THEN 'Keep medication in the nurse''s office' END
FROM stu JOIN studemo AS d ON d.suniq = stu.suniq
WHERE stu.n % 5 = 0;

INSERT INTO hltvisit (hvisuniq, suniq, visitdate, hltservc, hltnotes)
SELECT 80000 + stu.n, stu.suniq, s.ddate, substr('ILL INJ MED SCR ', (stu.n / 4 % 4) * 4 + 1, 3),
       CASE stu.n / 4 % 4 WHEN 0 THEN 'Headache, rested 20 minutes' WHEN 1 THEN 'Scraped knee at recess'
                          WHEN 2 THEN 'Noon medication' ELSE 'Vision screening' END
FROM stu JOIN cfg JOIN sday AS s ON s.schyear = cfg.y AND s.n = 1 + (stu.n * 7) % max(cfg.elapsed, 1)
WHERE stu.n % 4 = 0;

INSERT INTO hltimmun (immuniq, hltuniq, dateadm, immtypec)
SELECT 90000 + 5 * stu.n + v.i, 60000 + stu.n, date(d.birthdate, '+' || v.months || ' months'), v.code
FROM stu JOIN studemo AS d ON d.suniq = stu.suniq
JOIN (SELECT 0 AS i, 'DTAP' AS code, 2 AS months UNION ALL SELECT 1, 'HEPB', 6 UNION ALL SELECT 2, 'MMR', 12
      UNION ALL SELECT 3, 'VAR', 15 UNION ALL SELECT 4, 'POL', 18) AS v
WHERE v.i < 4 OR stu.n % 3 <> 0;

-- Conduct ------------------------------------------------------------------------------------
-- An incident (bhvevtuniq 50000 + n) for every twelfth student, reported by a
-- teacher; every second one has a victim (the next student) and every third a staff
-- witness. Involvements: 500000 + 10 * n + 1 (offender), + 2 (victim), + 3 (staff).

CREATE TEMP TABLE incident AS
SELECT stu.n, stu.suniq, stu.school, s.ddate,
       CASE stu.school WHEN 1 THEN 5000 ELSE 5500 END + 3 + stu.n % (z.teachers) AS teacher
FROM stu JOIN cfg JOIN sday AS s ON s.schyear = cfg.y AND s.n = 1 + (stu.n * 5) % max(cfg.elapsed, 1)
JOIN trksize AS z ON z.trkuniq = CASE stu.school WHEN 1 THEN 1 ELSE 3 END
WHERE stu.n % 12 = 3;

INSERT INTO bhvevent (bhvevtuniq, schoolc, ddate, behavec, locatuniq, rptbyfuniq, notes)
SELECT 50000 + i.n, CASE i.school WHEN 1 THEN '101' ELSE '102' END, i.ddate,
       CASE i.n / 12 % 4 WHEN 0 THEN 'DISR' WHEN 1 THEN 'FIGHT' WHEN 2 THEN 'SKIP' ELSE 'BULLY' END,
       1001 + (i.n / 12) % 6, CASE WHEN i.n % 24 = 15 THEN 0 ELSE i.teacher END,
       CASE i.n / 12 % 4 WHEN 0 THEN 'Talking back during the lesson' WHEN 1 THEN 'Pushing match between classes'
                         WHEN 2 THEN 'Left campus after lunch' ELSE 'Name-calling reported by classmates' END
FROM incident AS i;

INSERT INTO bhvinvolv (bhvinvuniq, bhvevtuniq, atype, auniq, involvec, bhvactc, bhvpoints, reftofuniq, remarks,
                       notifywho, notifywhen, notifyhow)
SELECT 500000 + 10 * i.n + 1, 50000 + i.n, 'S', i.suniq, 'OFF',
       CASE i.n / 12 % 4 WHEN 0 THEN 'WARN' WHEN 1 THEN 'SUSP' WHEN 2 THEN 'DET' ELSE 'CONF' END,
       1 + i.n % 5, CASE WHEN i.n % 36 = 27 THEN 0 ELSE CASE i.school WHEN 1 THEN 5001 ELSE 5501 END END,
       'Discussed with the student', 'Parent/guardian', date(i.ddate, '+1 day'),
       CASE WHEN i.n % 2 = 0 THEN 'Phone' ELSE 'E-mail' END
FROM incident AS i
UNION ALL
SELECT 500000 + 10 * i.n + 2, 50000 + i.n, 'S', i.suniq + 1, 'VIC', 'CONF', 0, 0, 'Checked on by the counselor',
       'Parent/guardian', i.ddate, 'Phone'
FROM incident AS i JOIN stu AS v ON v.suniq = i.suniq + 1 AND v.school = i.school
WHERE i.n % 24 = 3
UNION ALL
SELECT 500000 + 10 * i.n + 3, 50000 + i.n, 'F', i.teacher, 'WIT', 'WARN', 0, 0, 'Saw it happen', NULL, NULL, NULL
FROM incident AS i
WHERE i.n % 36 = 3;
