-- The fixture district of the school-structure tests, loaded on top of the
-- sample SIS schema. School number 7 is the run's school ("NOR", the year that
-- ends in 2014); school 8 is the same school a year earlier, school 9 another
-- school of the same year, school 10 a school whose calendar is empty.
-- Each row that stands for a case says which.

INSERT INTO school (schuniq, schoolc, schyear, schdistc, schname) VALUES
  (7, 'NOR', 2014, '1', 'North High'),
  (8, 'NOR', 2013, '1', 'North High'),
  (9, 'LAK', 2014, '1', 'Lakeside'),
  (10, 'EMP', 2014, '1', 'Empty Calendar');

INSERT INTO track (trkuniq, schoolc, schyear) VALUES
  (11, 'NOR', 2014), (12, 'NOR', 2014),   -- the two tracks of the run's school
  (21, 'NOR', 2013),                      -- the same school code, last year
  (31, 'LAK', 2014),                      -- another school
  (41, 'EMP', 2014);                      -- no calendar dates at all

-- Term numbers only on the first date of a term, and only in track 11, so that
-- the term-date store holds one date per number. Term 2 starts on 1 February:
-- the term ending before it ends on 31 January.
INSERT INTO trkcal (trkuniq, ddate, yearday, termnum, cycldayn, belluniq, isschday) VALUES
  (11, '2013-08-26', 1, 1, 1, 101, 1),
  (11, '2013-08-27', 2, NULL, 2, 102, -1),     -- a school day stored as -1
  (11, '2013-08-31', 6, NULL, 0, 0, 0),        -- no classes: cycle day 0, bell 0, no school
  (11, '2014-02-01', 160, 2, 1, 101, 1),
  (11, '2014-06-13', 290, 3, 2, 101, 1),
  (12, '2013-09-03', 1, NULL, 1, 201, 1),
  (21, '2012-08-27', 1, NULL, 1, 301, 1),      -- last year
  (31, '2013-08-26', 1, NULL, 1, 311, 1);      -- another school

INSERT INTO zterm (termc, descript, trmstart, trmend) VALUES
  ('S1', 'Semester 1', '1', '2'),
  ('S2', 'Semester 2', '2', '3'),
  ('Y1', 'Year', '1', '8'),                    -- term number 8 has no date
  ('Q9', 'Unused', '9', '9'),                  -- used by no track of the school
  ('X1', 'Lakeside Term', '1', '2');
INSERT INTO trkterms (trkuniq, termc) VALUES
  (11, 'S1'), (11, 'S2'),
  (12, 'S1'),                                  -- a term of both tracks: two lines
  (12, 'Y1'),
  (11, 'ZZ'),                                  -- no zterm row: not written
  (21, 'Q9'),                                  -- last year
  (31, 'X1');                                  -- another school

INSERT INTO trkcycle (trkuniq, cycldayn, cycldayc, descript) VALUES
  (11, 0, 'X', 'No classes'),                  -- day 0 has no key
  (11, 1, 'A', 'Day A'), (11, 2, 'B', 'Day B'),
  (12, 1, 'A', 'Day A'),                       -- the same number in another track
  (21, 1, 'A', 'Old Day A'),
  (31, 1, 'L', 'Lake Day');

INSERT INTO trkper (trkuniq, periodn, periodc) VALUES
  (11, 0, 'HR'),                               -- period 0 keeps its key
  (11, 1, 'P1'), (11, 2, 'P2'),
  (12, 1, 'P1'),
  (21, 1, 'Old P1'),
  (31, 1, 'Lake P1');

INSERT INTO trkbelld (belluniq, trkuniq, descript) VALUES
  (101, 11, 'Regular'), (102, 11, 'Late Start'),
  (201, 12, 'Regular B'),
  (0, 12, 'Unnumbered'),                       -- bell schedule 0 has no key
  (301, 21, 'Old Regular'),
  (311, 31, 'Lake Regular');
INSERT INTO trkbell (belluniq, periodn, begtime, endtime) VALUES
  (101, 0, '07:45', '08:00'),
  (101, 1, '08:05', '08:55'),
  (101, 2, '09:00', '09:50'),
  (102, 1, '8:05 AM', '9:00 AM'),              -- unpadded, with AM: only ':' '-' ' ' go
  (102, 2, '', '10:00'),                       -- empty begin time: not written
  (102, 3, NULL, '11:00'),                     -- NULL begin time: not written
  (201, 1, '08:10', '09:00'),
  (0, 1, '08:00', '08:50'),
  (301, 1, '08:00', '09:00'),
  (311, 1, '08:00', '09:00');

INSERT INTO zdept (deptc, descript) VALUES ('MATH', 'Mathematics'), ('ENG', 'English');
INSERT INTO course (crsuniq, coursec, descript, deptc) VALUES
  (501, 'MA101', 'Algebra I', 'MATH'),
  (502, 'EN101', 'English 9', 'eng'),          -- the code in other letter case
  (503, 'SC101', 'Biology', 'SCI'),            -- no department row
  (504, 'OLD1', 'Old Course', 'MATH');         -- offered last year only
INSERT INTO trkcrs (trkcrsuniq, crsuniq, trkuniq) VALUES
  (601, 501, 11), (602, 502, 11), (603, 503, 11),
  (604, 501, 12),                              -- the same course in the second track
  (605, 504, 21),
  (606, 501, 31),
  (607, 501, 41);
INSERT INTO mstsched (mstuniq, trkcrsuniq, funiq, sectsize) VALUES
  (701, 601, 901, 30), (702, 602, 902, 25),
  (703, 604, 903, NULL),
  (704, 605, 901, 20),                         -- last year
  (705, 699, 901, 10),                         -- its course offering is missing
  (706, 606, 904, 15),                         -- another school
  (707, 607, 905, 12);                         -- the school with the empty calendar
INSERT INTO mstmeet (meetuniq, mstuniq, termc, cycldayn, periodn, classroom) VALUES
  (801, 701, 'S1', 1, 1, 'R101'),
  (802, 701, 'S1', 2, 1, 'R101'),
  (803, 701, 'S1', 0, 0, 'R101'),              -- every day, period 0
  (804, 702, 'S1', 1, 2, 'R202'),
  (805, 703, 'S1', 1, 1, 'B1'),                -- track 12
  (806, 704, 'Q9', 1, 1, 'OLD'),
  (807, 706, 'X1', 1, 1, 'L1'),
  (808, 705, 'S1', 1, 1, 'NONE'),
  (809, 707, 'S1', 1, 3, 'E1');

INSERT INTO zattend (attendc, descript, inclass, istardy) VALUES
  ('A', 'Absent', 0, 0),
  ('T', 'Tardy', 1, 1),
  ('*', 'Not yet taken', -1, 0),               -- written with the key _*___
  ('X', 'Excused', 0, 0),
  ('X', 'Excused (old)', 0, 0);                -- held twice: written twice

-- Students: 1001 and 1002 in track 11, 1004 in track 12; 1003 left in January;
-- 1005's enrolment carries another person's stuuniq, so the query (which has no
-- stuuniq join) returns its rows and only the included-students filter drops
-- them; 1006 is in the school with the empty calendar.
INSERT INTO studemo (suniq, stuuniq, ident, firstname, lastname) VALUES
  (1001, 1, 'S1001', 'Ada', 'Lane'),
  (1002, 2, 'S1002', 'Ben', 'Moss'),
  (1003, 3, 'S1003', 'Cal', 'Nash'),
  (1004, 4, 'S1004', 'Dee', 'Oaks'),
  (1005, 5, 'S1005', 'Eve', 'Park'),
  (1006, 6, 'S1006', 'Fay', 'Quin');
INSERT INTO stustat (suniq, stuuniq, trkuniq, graden, edate, xdate) VALUES
  (1001, 1, 11, 9, '2013-08-26', NULL),
  (1002, 2, 11, 9, '2013-08-26', NULL),
  (1003, 3, 11, 9, '2013-08-26', '2014-01-15'),
  (1004, 4, 12, 10, '2013-09-03', NULL),
  (1005, 55, 11, 9, '2013-08-26', NULL),
  (1006, 6, 41, 9, '2013-08-26', NULL);
INSERT INTO stusched (suniq, meetuniq, edate, xdate) VALUES
  (1001, 801, '2013-08-26', NULL), (1001, 803, '2013-08-26', NULL), (1001, 804, '2013-08-26', NULL),
  (1001, 805, '2013-08-26', NULL),             -- a meeting of the other track
  (1002, 801, '2013-08-26', NULL),
  (1003, 801, '2013-08-26', NULL),
  (1004, 805, '2013-09-03', NULL),
  (1005, 801, '2013-08-26', NULL),
  (1006, 809, '2013-08-26', NULL);
INSERT INTO attend (suniq, meetuniq, ddate, attendc) VALUES
  (1001, 801, '2014-03-17', 'A'),              -- two periods of one day
  (1001, 804, '2014-03-17', 'T'),
  (1001, 803, '2014-03-19', 'A'),              -- period 0
  (1001, 805, '2014-03-18', 'A'),              -- the other track's meeting: not stored
  (1002, 801, '2014-03-18', '*'),
  (1002, 801, '2014-03-10', 'T'),
  (1003, 801, '2014-03-17', 'A'),              -- left in January: not stored
  (1004, 805, '2014-03-19', 'T'),
  (1005, 801, '2014-03-17', 'A'),              -- not an included student: not stored
  (1006, 809, '2014-03-18', 'T');
