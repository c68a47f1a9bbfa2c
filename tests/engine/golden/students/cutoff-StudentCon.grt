701	C1	Guardian	Contact	Mother	Ms.	Morgan	R	Adams	1 Elm St		Springfield	IL	62701	US	Acme	Engineer	English	morgan@example.org
701	C2	Emergency	Contact	xx	Dr.	Quinn		Ortiz	9 Oak Ave	Suite 4	Shelbyville	IL	62565	MX			Spanish	
702	C1	Guardian	Contact	Mother	Ms.	Morgan	R	Adams	1 Elm St		Springfield	IL	62701	US	Acme	Engineer	English	morgan@example.org
703	C4	Guardian	Contact	Father	Mr.	Casey		Clark Sr										
709	C9		Contact	mo		Ira		Irwin									zz	
702	C1	Guardian	Contact	Mother	Ms.	Morgan	R	Adams	1 Elm St		Springfield	IL	62701	US	Acme	Engineer	English	morgan@example.org
