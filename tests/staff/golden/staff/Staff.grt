	710			Jo		Jones	Female			08/15/2013				Teacher																				1
FA701	701	T701	Ms.	Ann	B	Adams	Female	White	02/03/1970	08/15/2013		Masters	Education Assoc	Teacher	Principal	1 Elm St	Apt 2	Northfield	MN	55057	Y	N	PO Box 1		Northfield	MN	55057	ann@north.example	http://north.example/adams	United States	Mexico	Single	first line  second line	1
FA701	701	T701	Ms.	Ann	B	Adams	Female	White	02/03/1970	08/20/2013		Masters	Education Assoc	Counselor		1 Elm St	Apt 2	Northfield	MN	55057	Y	N	PO Box 1		Northfield	MN	55057	ann@north.example	http://north.example/adams	United States	Mexico	Single	first line  second line	2
FA705	705			Eve		Evans	X			08/15/2013	10/01/2013			ZZ																				2
FA706	706	12/34		Flo		Fox	Female			08/15/2013				Teacher																				1
FA707	707	..		Gus		Gray	Male			08/15/2013				Teacher																				1
FA708	708	T708		Hal		Hill	Male			08/15/2013				Teacher																				1
FA709	709	T708		Ida		Ives	Female			08/15/2013				Teacher																				1
FA714	714	T714		Ned		Nash	Male			08/15/2013				Teacher																				1
FA715	715	T715		Oz		Ode	Male			08/15/2013				Teacher																				1
FA716	716	T716		Pia		Pike	Female			08/15/2013				Teacher																				1
FA717	717	T717		Quin		Quay	Male			08/15/2013				Teacher																				1
FA718	718	T718		Rae		Ross	Female			08/15/2013				Teacher																				1
FA719	719	T719		Sid		Stone	Male			08/15/2013				Teacher																				1
FA720	720	T720		Tia		Tate	Female			08/15/2013				Teacher																				1
