-- Text beyond ASCII for the server tests: accented Latin, the euro sign (in
-- Windows-1252 only, not in Latin-1), Greek, CJK and an emoji (outside the Basic
-- Multilingual Plane: a surrogate pair in UTF-16), in short text columns and in a
-- TEXT one (which psqlODBC hands out as a long text column).
UPDATE studemo SET firstname = 'Zoë', middlename = 'Ελένη', lastname = 'Müller-€', nickname = '李小龙😀'
  WHERE suniq = 10002;
UPDATE hlthist SET hltnotes = 'Café € Ωμέγα 漢字 😀 end' WHERE suniq = 10005;
