-- A small SIS for trying the data source out: two schools and their students.
-- Dates are stored as text: 'YYYY-MM-DD' at midnight, 'YYYY-MM-DD HH:MM:SS' otherwise.
CREATE TABLE school (
  schoolc  INTEGER NOT NULL PRIMARY KEY,
  name     VARCHAR(60) NOT NULL,
  district VARCHAR(10) NOT NULL,
  opened   DATETIME
);
CREATE TABLE student (
  suniq     INTEGER NOT NULL PRIMARY KEY,
  schoolc   INTEGER NOT NULL,
  lastname  VARCHAR(40) NOT NULL,
  firstname VARCHAR(40) NOT NULL,
  birthdate DATETIME,
  photo     BLOB
);
CREATE VIEW schoolstudent AS
  SELECT s.suniq, s.lastname, c.name AS schoolname FROM student s JOIN school c ON c.schoolc = s.schoolc;

INSERT INTO school VALUES (101, 'North Elementary', '7', '1998-09-01');
INSERT INTO school VALUES (202, 'Lakeside High', '7', '2004-08-30');
INSERT INTO student VALUES (1, 101, 'Åberg', 'Zoë', '2014-03-05', NULL);
INSERT INTO student VALUES (2, 101, 'Núñez', 'José', '2013-11-20', NULL);
INSERT INTO student VALUES (3, 202, 'O''Brien', 'Siobhán', '2009-01-31', NULL);
