-- The student data sets' SIS: school 700 (code 70) in the year 2014 with tracks
-- T1 and T2, its row and track of last year (school 699, same code 70, track T0),
-- and school 800 (code 80) with track T8. "Today" is 2013-10-01.
--
-- Students: 701 the full record (two lockers, two contacts, doctor with two
-- addresses, dentist, schedules, report cards, health, incidents); 702 in two
-- tracks (every set without DISTINCT gives its lines twice); 703 left yesterday
-- (only with a cut-off of 09/30/2013); 704 leaves today; 705 whose status row
-- has another stuuniq (the sets without that join return it, the row filter
-- drops it); 706 of the other school; 707 left the day before the cut-off;
-- 708 without an entry date; 709 with look-up codes missing, empty and in
-- lower case.
CREATE TABLE school (schuniq VARCHAR(10), schoolc VARCHAR(10), schyear INTEGER, schname VARCHAR(60),
                     schdistc VARCHAR(10));
INSERT INTO school VALUES ('700', '70', 2014, 'Seven Hills', '7'), ('699', '70', 2013, 'Seven Hills (last year)', '7'),
                          ('800', '80', 2014, 'Eighty Lakes', '7');
CREATE TABLE track (trkuniq VARCHAR(10), schoolc VARCHAR(10), schyear INTEGER);
INSERT INTO track VALUES ('T1', '70', 2014), ('T2', '70', 2014), ('T0', '70', 2013), ('T8', '80', 2014);
CREATE TABLE trkcal (trkuniq VARCHAR(10), ddate DATETIME, termnum VARCHAR(4), yearday INTEGER);
INSERT INTO trkcal VALUES ('T1', '2013-09-02', '1', 1), ('T1', '2013-09-03', '1', 2);

CREATE TABLE studemo (suniq VARCHAR(10), stuuniq VARCHAR(10), ident VARCHAR(10), stateid VARCHAR(12),
  firstname VARCHAR(40), middlename VARCHAR(40), lastname VARCHAR(40), nickname VARCHAR(40), genderc VARCHAR(4),
  ethnicc VARCHAR(4), birthdate DATETIME, birthplace VARCHAR(40), gradyear VARCHAR(4), homelangc VARCHAR(4),
  primlangc VARCHAR(4), homeaddr1 VARCHAR(60), homeaddr2 VARCHAR(60), homecity VARCHAR(40), homestate VARCHAR(4),
  homezip VARCHAR(10), addrverif VARCHAR(4), unlistaddr VARCHAR(4), mailaddr1 VARCHAR(60), mailaddr2 VARCHAR(60),
  mailcity VARCHAR(40), mailstate VARCHAR(4), mailzip VARCHAR(10), emailaddr VARCHAR(60), url VARCHAR(60),
  phnnumber VARCHAR(20), phntypec VARCHAR(4), phnmsg VARCHAR(200), citizenc VARCHAR(4), countryc VARCHAR(4),
  geocode VARCHAR(10), maritalc VARCHAR(4), migrantnum VARCHAR(10), inforelc VARCHAR(4), counsfuniq VARCHAR(10),
  stunotes TEXT);
INSERT INTO studemo VALUES ('701', 'u701', 'S701', 'ST-701', '  Avery ', 'Q', 'Adams', 'Ave', 'F', 'H',
  '2000-02-29', 'Springfield', '2018', 'SP', 'EN', '1 Elm St', 'Apt 2', 'Springfield', 'IL', '62701', 'Y', 'N',
  'PO Box 7', NULL, 'Springfield', 'IL', '62702', 'avery@example.org', 'http://example.org/avery', '555-0170',
  'HM', 'Call after 5' || char(13) || char(10) || 'or leave a message', 'US', 'MX', 'G17', 'S', 'M-77', 'Y', 'F1',
  'Line one' || char(13) || char(10) || 'line two' || char(10) || 'col' || char(9) || 'umn' || char(13) || 'end');
INSERT INTO studemo (suniq, stuuniq, ident, firstname, lastname, genderc, ethnicc, primlangc, stunotes) VALUES
  ('702', 'u702', 'S702', 'Blake', 'Brown', 'M', 'W', 'EN', NULL),
  ('703', 'u703', 'S703', 'Casey', 'Clark', 'F', 'W', 'EN', NULL),
  ('704', 'u704', 'S704', 'Drew', 'Davis', 'M', 'B', 'EN', ''),
  ('705', 'u705', 'S705', 'Emery', 'Evans', 'F', 'W', 'EN', NULL),
  ('706', 'u706', 'S706', 'Finley', 'Fox', 'M', 'W', 'EN', NULL),
  ('707', 'u707', 'S707', 'Gray', 'Green', 'F', 'W', 'EN', NULL),
  ('708', 'u708', 'S708', 'Harper', 'Hill', 'M', 'W', 'EN', NULL),
  ('709', 'u709', 'S709', 'Indy', 'Irwin', 'f', '', 'ZZ', NULL);
CREATE TABLE stustat (suniq VARCHAR(10), stuuniq VARCHAR(10), trkuniq VARCHAR(10), graden VARCHAR(4),
                      edate DATETIME, xdate DATETIME);
INSERT INTO stustat VALUES ('701', 'u701', 'T1', '08', '2013-08-20', NULL),
  ('702', 'u702', 'T1', '07', '2013-08-20', NULL), ('702', 'u702', 'T2', '07', '2013-09-03', NULL),
  ('703', 'u703', 'T1', '08', '2013-08-20', '2013-09-30'), ('704', 'u704', 'T2', '06', '2013-08-20', '2013-10-01'),
  ('705', 'x705', 'T1', '08', '2013-08-20', NULL), ('706', 'u706', 'T8', '08', '2013-08-20', NULL),
  ('707', 'u707', 'T1', '08', '2013-08-20', '2013-09-29'), ('708', 'u708', 'T1', '08', NULL, NULL),
  ('709', 'u709', 'T1', 'k9', '2013-08-20', NULL), ('701', 'u701', 'T0', '07', '2012-08-20', NULL);

CREATE TABLE stulockr (suniq VARCHAR(10), lockeruniq VARCHAR(10));
INSERT INTO stulockr VALUES ('701', 'L1'), ('701', 'L2'), ('704', 'L3'), ('705', 'L4'), ('706', 'L5');
CREATE TABLE lockers (lockeruniq VARCHAR(10), lockerid VARCHAR(10), curcomb VARCHAR(12));
INSERT INTO lockers VALUES ('L1', 'A-101', '10-20-30'), ('L2', 'GYM-7', NULL), ('L3', 'A-102', '01-02-03'),
                           ('L4', 'A-103', '99-98-97'), ('L5', 'B-001', '11-11-11');

-- C1 is shared by 701 and 702; C4 belongs to 703 (left yesterday), C5 to 705.
CREATE TABLE stucon (suniq VARCHAR(10), conuniq VARCHAR(10), contypec VARCHAR(4), relatec VARCHAR(4));
INSERT INTO stucon VALUES ('701', 'C1', 'G', 'MO'), ('701', 'C2', 'E', 'xx'), ('702', 'C1', 'G', 'MO'),
                          ('703', 'C4', 'G', 'FA'), ('705', 'C5', 'G', 'FA'), ('709', 'C9', '', 'mo');
CREATE TABLE contacts (conuniq VARCHAR(10), title VARCHAR(10), firstname VARCHAR(40), middlename VARCHAR(40),
  lastname VARCHAR(40), homeaddr1 VARCHAR(60), homeaddr2 VARCHAR(60), homecity VARCHAR(40), homestate VARCHAR(4),
  homezip VARCHAR(10), homecntryc VARCHAR(4), employer VARCHAR(60), occupation VARCHAR(60), primlangc VARCHAR(4),
  emailaddr VARCHAR(60));
INSERT INTO contacts VALUES
  ('C1', 'Ms.', 'Morgan', 'R', 'Adams', '1 Elm St', NULL, 'Springfield', 'IL', '62701', 'US', 'Acme',
   'Engineer', 'EN', 'morgan@example.org'),
  ('C2', 'Dr.', 'Quinn', NULL, 'Ortiz', '9 Oak Ave', 'Suite 4', 'Shelbyville', 'IL', '62565', 'MX', NULL, NULL,
   'SP', NULL),
  ('C4', 'Mr.', 'Casey', NULL, 'Clark Sr', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  ('C5', 'Mr.', 'Evan', NULL, 'Evans', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  ('C9', NULL, 'Ira', NULL, 'Irwin', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 'zz', NULL);
-- C1: a number with an extension, one without, one missing from phones; C2: an
-- empty extension.
CREATE TABLE conphone (conuniq VARCHAR(10), phnnumber VARCHAR(20), phnextn VARCHAR(10));
INSERT INTO conphone VALUES ('C1', '555-0101', '12'), ('C1', '555-0102', NULL), ('C1', '555-0199', '9'),
                            ('C2', '555-0201', ''), ('C5', '555-0501', NULL);
CREATE TABLE phones (phnnumber VARCHAR(20), phntypec VARCHAR(4));
INSERT INTO phones VALUES ('555-0101', 'WK'), ('555-0102', 'CL'), ('555-0201', 'hm'), ('555-0501', 'HM');

-- E1: two students of the school and a staff member; E2 recorded at the other
-- school; E3 with a school code that no school row has.
CREATE TABLE bhvevent (bhvevtuniq VARCHAR(10), rptbyfuniq VARCHAR(10), ddate DATETIME, notes TEXT,
                       locatuniq VARCHAR(10), behavec VARCHAR(4), schoolc VARCHAR(10));
INSERT INTO bhvevent VALUES
  ('E1', '0', '2013-09-10', 'Hallway' || char(13) || char(10) || 'scuffle' || char(9) || 'at noon', 'LOC1', 'FI', '70'),
  ('E2', 'F7', '2013-09-12 10:30:00', 'Bus stop', 'LOC9', 'zz', '80'),
  ('E3', NULL, '2013-09-15', NULL, '', 'TR', '99');
CREATE TABLE bhvinvolv (bhvinvuniq VARCHAR(10), bhvevtuniq VARCHAR(10), auniq VARCHAR(10), atype VARCHAR(2),
  reftofuniq VARCHAR(10), bhvactc VARCHAR(4), bhvpoints INTEGER, remarks TEXT, involvec VARCHAR(4),
  notifywho VARCHAR(40), notifywhen DATETIME, notifyhow VARCHAR(20));
INSERT INTO bhvinvolv VALUES
  ('V1', 'E1', '701', 'S', '0', 'DT', 3, 'First' || char(10) || 'offence', 'PE', 'Mother', '2013-09-10', 'Phone'),
  ('V2', 'E1', '704', 'S', 'F2', 'SU', 5, NULL, 'VI', NULL, NULL, NULL),
  ('V3', 'E1', 'F1', 'F', 'F2', 'DT', 0, 'Staff witness', 'WI', NULL, NULL, NULL),
  ('V4', 'E2', '701', 'S', NULL, 'xx', NULL, '', 'PE', 'Father', '2013-09-13 08:00:00', 'Letter'),
  ('V5', 'E3', '702', 'S', '0', 'DT', 1, NULL, 'PE', NULL, NULL, NULL),
  ('V6', 'E1', '705', 'S', '0', 'DT', 1, NULL, 'PE', NULL, NULL, NULL);

-- P1 has two addresses, P3 none; P1 serves 701 and 702.
CREATE TABLE health (hltuniq VARCHAR(10), auniq VARCHAR(10), atype VARCHAR(2), docuniq VARCHAR(10),
                     denuniq VARCHAR(10));
INSERT INTO health VALUES ('H1', '701', 'S', 'P1', 'P2'), ('H2', '702', 'S', 'P1', NULL),
                          ('H4', '704', 'S', 'P3', 'P9'), ('H5', '705', 'S', 'P1', 'P2');
CREATE TABLE hltprvdr (prvuniq VARCHAR(10), prvname VARCHAR(60), vendornum VARCHAR(10));
INSERT INTO hltprvdr VALUES ('P1', 'Dr. Lee' || char(10) || 'Family Practice', 'VN-1'), ('P2', 'Smile Dental', NULL),
                            ('P3', 'Dr. Nowhere', 'VN-3');
CREATE TABLE hltpaddr (prvuniq VARCHAR(10), addr1 VARCHAR(60), addr2 VARCHAR(60), city VARCHAR(40),
                       state VARCHAR(4), zip VARCHAR(10), phnnumber VARCHAR(20), phnextn VARCHAR(10));
INSERT INTO hltpaddr VALUES ('P1', '10 Main St', NULL, 'Springfield', 'IL', '62701', '555-1000', '204'),
                            ('P1', '22 Side Rd', 'Floor 2', 'Capital City', 'IL', '62799', '555-1001', NULL),
                            ('P2', '5 Tooth Ln', NULL, 'Springfield', 'IL', '62703', '555-2000', '');

-- 701 meets section SEC1 twice (M1, M2), SEC2 once, and has a schedule row
-- whose meeting does not exist (M9).
CREATE TABLE stusched (suniq VARCHAR(10), meetuniq VARCHAR(10), edate DATETIME, xdate DATETIME);
INSERT INTO stusched VALUES ('701', 'M1', '2013-08-26', '2014-01-17'), ('701', 'M2', '2013-08-26', '2014-01-17'),
  ('701', 'M3', '2013-08-26', NULL), ('701', 'M9', '2013-08-26', NULL), ('702', 'M1', '2013-09-03', NULL),
  ('705', 'M1', '2013-08-26', NULL), ('704', 'M8', '2013-08-26', NULL);
CREATE TABLE mstmeet (meetuniq VARCHAR(10), mstuniq VARCHAR(10));
INSERT INTO mstmeet VALUES ('M1', 'SEC1'), ('M2', 'SEC1'), ('M3', 'SEC2'), ('M8', 'SEC8');

-- R1 three marks, R2 none, R3 another school's section; R5 of 705.
CREATE TABLE sturcd (sturcduniq VARCHAR(10), suniq VARCHAR(10), mstuniq VARCHAR(10), termc VARCHAR(4),
  comment1 VARCHAR(4), comment2 VARCHAR(4), comment3 VARCHAR(4), comment4 VARCHAR(4), perabsent INTEGER,
  pertardy INTEGER);
INSERT INTO sturcd VALUES ('R1', '701', 'SEC1', 'Q1', 'AB', 'GD', '', NULL, 2, 0),
  ('R2', '701', 'SEC2', 'Q1', NULL, NULL, NULL, NULL, NULL, NULL), ('R3', '704', 'SEC8', 'S1', 'ab', NULL, NULL,
  NULL, 0, 3), ('R5', '705', 'SEC1', 'Q1', 'AB', NULL, NULL, NULL, 1, 1);
CREATE TABLE rcdmarks (sturcduniq VARCHAR(10), marktypc VARCHAR(4), markawd VARCHAR(4));
INSERT INTO rcdmarks VALUES ('R1', 'LTR', 'A-'), ('R1', 'PCT', '91'), ('R1', 'EFF', '1'), ('R3', 'LTR', 'B'),
                            ('R5', 'LTR', 'C');
CREATE TABLE rcdcomm (rcdcommc VARCHAR(4), descript VARCHAR(60), schoolc VARCHAR(10));
INSERT INTO rcdcomm VALUES ('AB', 'Absent often', '70'), ('GD', 'Good effort', '70'), ('', 'Blank code', '70'),
                           ('XX', 'Other school', '80');

-- HH2's treatment code has no description, HH3's is empty.
CREATE TABLE hlthist (hlthisuniq VARCHAR(10), suniq VARCHAR(10), ddate DATETIME, hlticdc VARCHAR(10),
                      hlttrtc VARCHAR(10), hltnotes TEXT);
INSERT INTO hlthist VALUES
  ('HH1', '701', '2013-09-05', 'ASTH', 'INH', 'Uses inhaler' || char(13) || char(10) || 'before' || char(9) || 'gym'),
  ('HH2', '701', '2013-09-06', 'ALRG', 'T9', NULL), ('HH3', '704', '2013-09-07', 'zz', '', ''),
  ('HH5', '705', '2013-09-08', 'ASTH', 'INH', NULL);
CREATE TABLE hltvisit (hvisuniq VARCHAR(10), suniq VARCHAR(10), visitdate DATETIME, hltservc VARCHAR(10),
                       hltnotes TEXT);
INSERT INTO hltvisit VALUES ('HH1', '701', '2013-09-11', 'ICE', 'Bumped knee' || char(10) || 'ice pack'),
  ('V2', '703', '2013-09-12', 'ICE', NULL), ('V3', '704', '2013-09-13', 'xx', NULL);
-- I2 names a health row that does not exist; I3's type has no description.
CREATE TABLE hltimmun (immuniq VARCHAR(10), hltuniq VARCHAR(10), dateadm DATETIME, immtypec VARCHAR(10));
INSERT INTO hltimmun VALUES ('I1', 'H1', '2005-03-01', 'MMR'), ('I2', 'H404', '2005-03-01', 'MMR'),
                            ('I3', 'H4', '2006-04-02', 'NEW'), ('I5', 'H5', '2006-04-02', 'MMR');

-- The look-up tables: codes in upper case; "mo" and "k9" find nothing.
CREATE TABLE zgender (genderc VARCHAR(4), descript VARCHAR(40));
INSERT INTO zgender VALUES ('F', 'Female'), ('M', 'Male');
CREATE TABLE zethnic (ethnicc VARCHAR(4), descript VARCHAR(40));
INSERT INTO zethnic VALUES ('H', 'Hispanic'), ('W', 'White'), ('B', 'Black');
CREATE TABLE zlang (langc VARCHAR(4), descript VARCHAR(40));
INSERT INTO zlang VALUES ('EN', 'English'), ('SP', 'Spanish');
CREATE TABLE zgrade (gradec VARCHAR(4), descript VARCHAR(40));
INSERT INTO zgrade VALUES ('06', 'Sixth'), ('07', 'Seventh'), ('08', 'Eighth'), ('K9', 'Kinder');
CREATE TABLE zcitizen (citizenc VARCHAR(4), descript VARCHAR(40));
INSERT INTO zcitizen VALUES ('US', 'Citizen');
CREATE TABLE zcountry (countryc VARCHAR(4), descript VARCHAR(40));
INSERT INTO zcountry VALUES ('MX', 'Mexico'), ('US', 'United States');
CREATE TABLE zinforel (inforelc VARCHAR(4), descript VARCHAR(40));
INSERT INTO zinforel VALUES ('Y', 'May release');
CREATE TABLE zmarital (maritalc VARCHAR(4), descript VARCHAR(40));
INSERT INTO zmarital VALUES ('S', 'Single');
CREATE TABLE zcontype (contypec VARCHAR(4), descript VARCHAR(40));
INSERT INTO zcontype VALUES ('G', 'Guardian'), ('E', 'Emergency');
CREATE TABLE zrelate (relatec VARCHAR(4), descript VARCHAR(40));
INSERT INTO zrelate VALUES ('MO', 'Mother'), ('FA', 'Father');
CREATE TABLE zphntype (phntypec VARCHAR(4), descript VARCHAR(40));
INSERT INTO zphntype VALUES ('HM', 'Home'), ('WK', 'Work'), ('CL', 'Cell');
CREATE TABLE zdept (deptc VARCHAR(4), descript VARCHAR(40));
CREATE TABLE zedulvl (edulvlc VARCHAR(4), descript VARCHAR(40));
CREATE TABLE zjob (jobc VARCHAR(4), descript VARCHAR(40));
CREATE TABLE zsprvise (sprvisec VARCHAR(4), descript VARCHAR(40));
CREATE TABLE zbarunit (barunitc VARCHAR(4), descript VARCHAR(40));
CREATE TABLE zhlticd (hlticdc VARCHAR(10), descript VARCHAR(40));
INSERT INTO zhlticd VALUES ('ASTH', 'Asthma'), ('ALRG', 'Allergy');
CREATE TABLE zhlttrt (hlttrtc VARCHAR(10), descript VARCHAR(40));
INSERT INTO zhlttrt VALUES ('INH', 'Inhaler');
CREATE TABLE zhltserv (hltservc VARCHAR(10), descript VARCHAR(40));
INSERT INTO zhltserv VALUES ('ICE', 'Ice pack');
CREATE TABLE zimmtype (immtypec VARCHAR(10), descript VARCHAR(40));
INSERT INTO zimmtype VALUES ('MMR', 'Measles, mumps, rubella');
CREATE TABLE schlocat (locatuniq VARCHAR(10), descript VARCHAR(40));
INSERT INTO schlocat VALUES ('LOC1', 'Main hallway'), ('', 'Unknown place');
CREATE TABLE zbehave (behavec VARCHAR(4), descript VARCHAR(40));
INSERT INTO zbehave VALUES ('FI', 'Fighting'), ('TR', 'Truancy'), ('ZZ', 'Upper ZZ');
CREATE TABLE zbhvact (bhvactc VARCHAR(4), descript VARCHAR(40));
INSERT INTO zbhvact VALUES ('DT', 'Detention'), ('SU', 'Suspension');
CREATE TABLE zinvolve (involvec VARCHAR(4), descript VARCHAR(40));
INSERT INTO zinvolve VALUES ('PE', 'Perpetrator'), ('VI', 'Victim'), ('WI', 'Witness');
