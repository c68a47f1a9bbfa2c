-- The staff tests' SIS rows, applied after samples/sis/schema.sql and
-- samples/sis/photos.sql (the temporary table photo: 1 to 3 JPEG, 4 and 5 PNG).
-- Today is 2013-10-01 in every test; the school year is 2014.
--
--   schuniq  schoolc  schyear  tracks
--   100      N        2014     1, 2
--   100      N        2013     (none; track 9 is N's 2013 track)
--   200      L        2014     5
--
-- Staff keys: funiq 701 to 729; facuniq is "FA" and the number, so that the
-- files show which of the two each column carries. Contacts 750 to 759,
-- students 760 to 779, phone numbers (612) 555-07xx.

INSERT INTO school VALUES (100, 'N', 2014, '7', 'North High'), (200, 'L', 2014, '7', 'Lake Middle');
INSERT INTO track VALUES (1, 'N', 2014), (2, 'N', 2014), (9, 'N', 2013), (5, 'L', 2014);

INSERT INTO zgender VALUES ('F', 'Female'), ('M', 'Male');
INSERT INTO zethnic VALUES ('W', 'White'), ('H', 'Hispanic');
INSERT INTO zedulvl VALUES ('MA', 'Masters');
INSERT INTO zbarunit VALUES ('EA', 'Education Assoc');
INSERT INTO zjob VALUES ('TCH', 'Teacher'), ('CNS', 'Counselor');
INSERT INTO zsprvise VALUES ('P', 'Principal');
INSERT INTO zcitizen VALUES ('US', 'United States');
INSERT INTO zcountry VALUES ('MEX', 'Mexico');
INSERT INTO zmarital VALUES ('S', 'Single');
INSERT INTO zphntype VALUES ('H', 'Home'), ('W', 'Work');
INSERT INTO zcontype VALUES ('E', 'Emergency');
INSERT INTO zrelate VALUES ('SP', 'Spouse');
INSERT INTO zlang VALUES ('EN', 'English');

INSERT INTO facdemo (funiq, facuniq, ident, title, firstname, middlename, lastname, genderc, ethnicc, birthdate,
                     edulvlc, barunitc, homeaddr1, homeaddr2, homecity, homestate, homezip, addrverif, unlistaddr,
                     mailaddr1, mailaddr2, mailcity, mailstate, mailzip, emailaddr, url, citizenc, countryc,
                     maritalc, stunotes) VALUES
  -- active in two tracks of the school; every column filled; a note of two lines
  (701, 'FA701', 'T701', 'Ms.', 'Ann', 'B', 'Adams', 'F', 'W', '1970-02-03', 'MA', 'EA', '1 Elm St', 'Apt 2',
   'Northfield', 'MN', '55057', 'Y', 'N', 'PO Box 1', '', 'Northfield', 'MN', '55057', 'ann@north.example',
   'http://north.example/adams', 'US', 'MEX', 'S', 'first line' || char(13, 10) || 'second line'),
  -- left yesterday
  (702, 'FA702', 'T702', 'Mr.', 'Bob', '', 'Baker', 'M', 'H', '1980-05-06', '', '', '', '', '', '', '', '', '', '',
   '', '', '', '', '', '', '', '', '', ''),
  -- no entry date
  (703, 'FA703', 'T703', '', 'Cy', '', 'Clark', 'M', '', NULL, '', '', '', '', '', '', '', '', '', '', '', '', '', '',
   '', '', '', '', '', ''),
  -- a member of another school only
  (704, 'FA704', 'T704', '', 'Di', '', 'Davis', 'F', '', NULL, '', '', '', '', '', '', '', '', '', '', '', '', '', '',
   '', '', '', '', '', ''),
  -- leaves today; blank identifier; gender code without a description
  (705, 'FA705', '  ', '', 'Eve', '', 'Evans', 'X', '', NULL, '', '', '', '', '', '', '', '', '', '', '', '', '', '',
   '', '', '', '', '', ''),
  (706, 'FA706', '12/34', '', 'Flo', '', 'Fox', 'F', '', NULL, '', '', '', '', '', '', '', '', '', '', '', '', '', '',
   '', '', '', '', '', ''),
  (707, 'FA707', '..', '', 'Gus', '', 'Gray', 'M', '', NULL, '', '', '', '', '', '', '', '', '', '', '', '', '', '',
   '', '', '', '', '', ''),
  -- two people sharing one identifier
  (708, 'FA708', 'T708', '', 'Hal', '', 'Hill', 'M', '', NULL, '', '', '', '', '', '', '', '', '', '', '', '', '', '',
   '', '', '', '', '', ''),
  (709, 'FA709', 'T708', '', 'Ida', '', 'Ives', 'F', '', NULL, '', '', '', '', '', '', '', '', '', '', '', '', '', '',
   '', '', '', '', '', ''),
  -- neither identifier nor staff key
  (710, '', '', '', 'Jo', '', 'Jones', 'F', '', NULL, '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '',
   '', '', '', ''),
  -- only in last year's track
  (711, 'FA711', 'T711', '', 'Kit', '', 'King', 'F', '', NULL, '', '', '', '', '', '', '', '', '', '', '', '', '', '',
   '', '', '', '', '', ''),
  -- left before the cut-off 2013-06-01, and on it
  (712, 'FA712', 'T712', '', 'Lu', '', 'Lane', 'F', '', NULL, '', '', '', '', '', '', '', '', '', '', '', '', '', '',
   '', '', '', '', '', ''),
  (713, 'FA713', 'T713', '', 'Mo', '', 'Moss', 'M', '', NULL, '', '', '', '', '', '', '', '', '', '', '', '', '', '',
   '', '', '', '', '', ''),
  -- photos: last year's only; garbage; zero-length; NULL; SVG; MVG; a file already there
  (714, 'FA714', 'T714', '', 'Ned', '', 'Nash', 'M', '', NULL, '', '', '', '', '', '', '', '', '', '', '', '', '', '',
   '', '', '', '', '', ''),
  (715, 'FA715', 'T715', '', 'Oz', '', 'Ode', 'M', '', NULL, '', '', '', '', '', '', '', '', '', '', '', '', '', '',
   '', '', '', '', '', ''),
  (716, 'FA716', 'T716', '', 'Pia', '', 'Pike', 'F', '', NULL, '', '', '', '', '', '', '', '', '', '', '', '', '', '',
   '', '', '', '', '', ''),
  (717, 'FA717', 'T717', '', 'Quin', '', 'Quay', 'M', '', NULL, '', '', '', '', '', '', '', '', '', '', '', '', '', '',
   '', '', '', '', '', ''),
  (718, 'FA718', 'T718', '', 'Rae', '', 'Ross', 'F', '', NULL, '', '', '', '', '', '', '', '', '', '', '', '', '', '',
   '', '', '', '', '', ''),
  (719, 'FA719', 'T719', '', 'Sid', '', 'Stone', 'M', '', NULL, '', '', '', '', '', '', '', '', '', '', '', '', '',
   '', '', '', '', '', '', ''),
  (720, 'FA720', 'T720', '', 'Tia', '', 'Tate', 'F', '', NULL, '', '', '', '', '', '', '', '', '', '', '', '', '', '',
   '', '', '', '', '', '');

INSERT INTO facstat (funiq, facuniq, trkuniq, jobc, sprvisec, edate, xdate) VALUES
  (701, 'FA701', 1, 'TCH', 'P', '2013-08-15', NULL),
  (701, 'FA701', 2, 'CNS', '', '2013-08-20', NULL),
  (702, 'FA702', 1, 'TCH', '', '2013-08-15', '2013-09-30'),
  (703, 'FA703', 1, 'TCH', '', NULL, NULL),
  (704, 'FA704', 5, 'TCH', '', '2013-08-15', NULL),
  (705, 'FA705', 2, 'ZZ', '', '2013-08-15', '2013-10-01'),
  (706, 'FA706', 1, 'TCH', '', '2013-08-15', NULL),
  (707, 'FA707', 1, 'TCH', '', '2013-08-15', NULL),
  (708, 'FA708', 1, 'TCH', '', '2013-08-15', NULL),
  (709, 'FA709', 1, 'TCH', '', '2013-08-15', NULL),
  (710, '', 1, 'TCH', '', '2013-08-15', NULL),
  (711, 'FA711', 9, 'TCH', '', '2012-08-15', NULL),
  (712, 'FA712', 1, 'TCH', '', '2012-08-15', '2013-05-31'),
  (713, 'FA713', 1, 'TCH', '', '2012-08-15', '2013-06-01'),
  (714, 'FA714', 1, 'TCH', '', '2013-08-15', NULL),
  (715, 'FA715', 1, 'TCH', '', '2013-08-15', NULL),
  (716, 'FA716', 1, 'TCH', '', '2013-08-15', NULL),
  (717, 'FA717', 1, 'TCH', '', '2013-08-15', NULL),
  (718, 'FA718', 1, 'TCH', '', '2013-08-15', NULL),
  (719, 'FA719', 1, 'TCH', '', '2013-08-15', NULL),
  (720, 'FA720', 1, 'TCH', '', '2013-08-15', NULL);

INSERT INTO phones VALUES ('(612) 555-0701', 'H'), ('(612) 555-0702', 'W'), ('(612) 555-0703', 'H'),
                          ('(612) 555-0704', 'Q'), ('(612) 555-0751', 'H'), ('(612) 555-0752', 'W'),
                          ('(612) 555-0753', 'H');
INSERT INTO facphone VALUES
  (701, '(612) 555-0701', ''),      -- without an extension
  (701, '(612) 555-0702', '12'),    -- with one
  (702, '(612) 555-0703', ''),      -- a member who left
  (705, '(612) 555-0704', NULL),    -- a phone type without a description
  (704, '(612) 555-0701', '');      -- another school's member

INSERT INTO contacts (conuniq, title, firstname, middlename, lastname, homeaddr1, homeaddr2, homecity, homestate,
                      homezip, homecntryc, employer, occupation, primlangc, emailaddr) VALUES
  (750, 'Mr.', 'Carl', 'D', 'Adams', '1 Elm St', '', 'Northfield', 'MN', '55057', 'USA', 'Mill Co', 'Miller', 'EN',
   'carl@example.com'),
  (751, '', 'Dora', '', 'Baker', '', '', '', '', '', '', '', '', 'FR', '');
INSERT INTO faccon VALUES
  (701, 750, 'E', 'SP'),   -- two tracks: twice
  (705, 750, 'E', 'ZZ'),   -- the same contact for another member
  (702, 751, 'E', 'SP');   -- a member who left
INSERT INTO conphone VALUES (750, '(612) 555-0751', ''), (750, '(612) 555-0752', '7'), (751, '(612) 555-0753', '');

INSERT INTO facphoto VALUES
  (701, 2014, (SELECT bytes FROM photo WHERE n = 1)),
  (705, 2014, (SELECT bytes FROM photo WHERE n = 4)),
  (706, 2014, (SELECT bytes FROM photo WHERE n = 2)),
  (707, 2014, (SELECT bytes FROM photo WHERE n = 3)),
  (708, 2014, (SELECT bytes FROM photo WHERE n = 1)),
  (709, 2014, (SELECT bytes FROM photo WHERE n = 5)),
  (710, 2014, (SELECT bytes FROM photo WHERE n = 2)),
  (702, 2014, (SELECT bytes FROM photo WHERE n = 2)),
  (714, 2013, (SELECT bytes FROM photo WHERE n = 2)),
  (715, 2014, X'000102030405060708090A0B0C0D0E0F'),
  (716, 2014, X''),
  (717, 2014, NULL),
  (718, 2014, CAST('<?xml version="1.0"?><svg xmlns="http://www.w3.org/2000/svg" width="9" height="9"><image href="ephemeral:/nonexistent/korvath-photo-probe.png" width="9" height="9"/></svg>' AS BLOB)),
  (719, 2014, CAST('push graphic-context' || char(10) || 'viewbox 0 0 9 9' || char(10) || 'image over 0,0 0,0 ''ephemeral:/nonexistent/korvath-photo-probe.png''' || char(10) || 'pop graphic-context' || char(10) AS BLOB)),
  (720, 2014, (SELECT bytes FROM photo WHERE n = 3));

INSERT INTO studemo (suniq, stuuniq, ident, firstname, lastname) VALUES
  (760, 7760, 'S760', 'Amy', 'Arch'),     -- JPEG
  (761, 7761, '', 'Ben', 'Bell'),         -- PNG, blank identifier
  (762, 7762, 'S762', 'Cal', 'Cole'),     -- last year's photo only
  (763, 7763, 'S763', 'Dee', 'Dunn'),     -- garbage
  (764, 7764, 'S764', 'Eli', 'East');     -- left yesterday
INSERT INTO stustat (suniq, stuuniq, trkuniq, graden, edate, xdate) VALUES
  (760, 7760, 1, 9, '2013-08-20', NULL), (761, 7761, 2, 9, '2013-08-20', NULL), (762, 7762, 1, 9, '2013-08-20', NULL),
  (763, 7763, 1, 9, '2013-08-20', NULL), (764, 7764, 1, 9, '2013-08-20', '2013-09-30');
INSERT INTO stuphoto VALUES
  (760, 2014, (SELECT bytes FROM photo WHERE n = 2)),
  (761, 2014, (SELECT bytes FROM photo WHERE n = 5)),
  (762, 2013, (SELECT bytes FROM photo WHERE n = 1)),
  (763, 2014, X'DEADBEEF'),
  (764, 2014, (SELECT bytes FROM photo WHERE n = 1));
