-- Named cases for the staff data sets (staff, staff phones and contacts, staff photos).
--
-- Applied after base.sql and cases.sql, in every size. Rows added here use keys 700 to 799
-- in every key column (phone numbers: (612) 555-07xx) so that they never meet
-- the rows of the other case files; base.sql uses 1000 and up. Dates that follow the
-- reference date are computed from it: date((SELECT ref FROM cfg), '-1 day').
-- See samples/README.md for the temporary tables (cfg, sday, photo) and the keys
-- of the sample.

-- Staff of Lakeside High School (school 1: tracks 1 and 2 this year, track 4 last
-- year; North Middle School has track 3). facuniq ("LS7xx") differs from funiq, so
-- the staff file (keyed by facuniq) and the phone and contact files (keyed by funiq)
-- show which key each carries.
INSERT INTO facdemo (funiq, facuniq, ident, title, firstname, middlename, lastname, genderc, birthdate, homeaddr1,
                     homecity, homestate, homezip, emailaddr, stunotes)
SELECT 700 + n, CASE WHEN n = 12 THEN '' ELSE 'LS' || (700 + n) END, ident, '', first, '', last, g, NULL, '', '', '',
       '', '', note
FROM (SELECT 0 AS n, 'C700' AS ident, 'Ada' AS first, 'Two-Tracks' AS last, 'F' AS g,
             'Active in two tracks' || char(13, 10) || 'of the school' AS note
      UNION ALL SELECT 1, 'C701', 'Ben', 'Left-Yesterday', 'M', ''
      UNION ALL SELECT 2, 'C702', 'Cal', 'No-Entry-Date', 'M', ''
      UNION ALL SELECT 3, 'C703', 'Dot', 'Other-School', 'F', ''
      UNION ALL SELECT 4, '   ', 'Eve', 'Blank-Ident', 'F', 'Her photo is named by her staff key'
      UNION ALL SELECT 5, '12/34', 'Fay', 'Slash-Ident', 'F', ''
      UNION ALL SELECT 6, '..', 'Gil', 'Dots-Ident', 'M', ''
      UNION ALL SELECT 7, 'SHARED', 'Hal', 'Shared-Ident-1', 'M', ''
      UNION ALL SELECT 8, 'SHARED', 'Ivy', 'Shared-Ident-2', 'F', ''
      UNION ALL SELECT 9, 'C709', 'Jan', 'Garbage-Photo', 'F', ''
      UNION ALL SELECT 10, 'C710', 'Kai', 'Empty-Photo', 'M', ''
      UNION ALL SELECT 11, 'C711', 'Lia', 'Svg-Photo', 'F', ''
      UNION ALL SELECT 12, '', 'Max', 'No-Ident-No-Key', 'M', ''
      UNION ALL SELECT 13, 'C713', 'Nia', 'Last-Years-Photo', 'F', ''
      UNION ALL SELECT 14, 'C714', 'Oto', 'Mvg-Photo', 'M', ''
      UNION ALL SELECT 15, 'C715', 'Pam', 'Null-Photo', 'F', '');

INSERT INTO facstat (funiq, facuniq, trkuniq, jobc, sprvisec, edate, xdate)
SELECT f.funiq, f.facuniq, 1, 'TCH', '', date((SELECT ref FROM cfg), '-40 days'), NULL
FROM facdemo f WHERE f.funiq BETWEEN 700 AND 715 AND f.funiq NOT IN (701, 702, 703);
INSERT INTO facstat (funiq, facuniq, trkuniq, jobc, sprvisec, edate, xdate) VALUES
  (700, 'LS700', 2, 'CNS', '', date((SELECT ref FROM cfg), '-30 days'), NULL),
  (701, 'LS701', 1, 'TCH', '', date((SELECT ref FROM cfg), '-40 days'), date((SELECT ref FROM cfg), '-1 day')),
  (702, 'LS702', 1, 'TCH', '', NULL, NULL),
  (703, 'LS703', 3, 'TCH', '', date((SELECT ref FROM cfg), '-40 days'), NULL);

INSERT INTO phones VALUES ('(612) 555-0700', 'H'), ('(612) 555-0701', 'W'), ('(612) 555-0702', 'H'),
                          ('(612) 555-0750', 'H'), ('(612) 555-0751', 'W');
INSERT INTO facphone VALUES (700, '(612) 555-0700', ''), (700, '(612) 555-0701', '214'),
                            (701, '(612) 555-0702', ''), (703, '(612) 555-0702', '');
INSERT INTO contacts (conuniq, title, firstname, lastname, homecity, homecntryc, employer, occupation, primlangc,
                      emailaddr)
VALUES (750, 'Mr.', 'Carl', 'Two-Tracks', 'Riverbend', 'USA', 'Mill Co', 'Miller', '', 'carl@example.com'),
       (751, '', 'Dina', 'Left-Yesterday', '', '', '', '', '', '');
INSERT INTO faccon VALUES (700, 750, '', ''), (704, 750, '', ''), (701, 751, '', '');
INSERT INTO conphone VALUES (750, '(612) 555-0750', ''), (750, '(612) 555-0751', '9'), (751, '(612) 555-0702', '');

-- Photos: good ones (JPEG and PNG), and the ones the extraction refuses: garbage,
-- zero bytes, NULL, an SVG and an MVG that name a file, last year's only.
INSERT INTO facphoto (funiq, schyear, facphoto)
SELECT 700, y, (SELECT bytes FROM photo WHERE n = 1) FROM cfg
UNION ALL SELECT 701, y, (SELECT bytes FROM photo WHERE n = 2) FROM cfg
UNION ALL SELECT 704, y, (SELECT bytes FROM photo WHERE n = 4) FROM cfg
UNION ALL SELECT 705, y, (SELECT bytes FROM photo WHERE n = 2) FROM cfg
UNION ALL SELECT 706, y, (SELECT bytes FROM photo WHERE n = 3) FROM cfg
UNION ALL SELECT 707, y, (SELECT bytes FROM photo WHERE n = 1) FROM cfg
UNION ALL SELECT 708, y, (SELECT bytes FROM photo WHERE n = 5) FROM cfg
UNION ALL SELECT 709, y, X'00010203040506070809' FROM cfg
UNION ALL SELECT 710, y, X'' FROM cfg
UNION ALL SELECT 711, y, CAST('<svg xmlns="http://www.w3.org/2000/svg" width="9" height="9"><image href="ephemeral:/nonexistent/probe.png" width="9" height="9"/></svg>' AS BLOB) FROM cfg
UNION ALL SELECT 712, y, (SELECT bytes FROM photo WHERE n = 3) FROM cfg
UNION ALL SELECT 713, y - 1, (SELECT bytes FROM photo WHERE n = 2) FROM cfg
UNION ALL SELECT 714, y, CAST('push graphic-context' || char(10) || 'image over 0,0 0,0 ''ephemeral:/nonexistent/probe.png''' || char(10) || 'pop graphic-context' || char(10) AS BLOB) FROM cfg
UNION ALL SELECT 715, y, NULL FROM cfg;

-- Student photos the extraction refuses or names by key: garbage bytes, a blank
-- identifier (the file is named by suniq).
INSERT INTO studemo (suniq, stuuniq, ident, firstname, lastname) VALUES
  (760, 760, 'P760', 'Quinn', 'Garbage-Photo'), (761, 761, '', 'Rita', 'Blank-Ident');
INSERT INTO stustat (suniq, stuuniq, trkuniq, graden, edate, xdate) VALUES
  (760, 760, 1, 9, date((SELECT ref FROM cfg), '-40 days'), NULL),
  (761, 761, 1, 9, date((SELECT ref FROM cfg), '-40 days'), NULL);
INSERT INTO stuphoto (suniq, schyear, stuphoto)
SELECT 760, y, X'DEADBEEF' FROM cfg UNION ALL SELECT 761, y, (SELECT bytes FROM photo WHERE n = 5) FROM cfg;
