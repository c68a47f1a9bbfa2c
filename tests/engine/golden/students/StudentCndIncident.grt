701	E1		09/10/2013	Hallway  scuffleat noon	Main hallway	Fighting	Seven Hills
704	E1		09/10/2013	Hallway  scuffleat noon	Main hallway	Fighting	Seven Hills
701	E2	F7	09/12/2013	Bus stop	LOC9	zz	Eighty Lakes
