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
