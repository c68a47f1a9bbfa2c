701	750	Emergency	Spouse	Mr.	Carl	D	Adams	1 Elm St		Northfield	MN	55057	USA	Mill Co	Miller	English	carl@example.com
701	750	Emergency	Spouse	Mr.	Carl	D	Adams	1 Elm St		Northfield	MN	55057	USA	Mill Co	Miller	English	carl@example.com
705	750	Emergency	ZZ	Mr.	Carl	D	Adams	1 Elm St		Northfield	MN	55057	USA	Mill Co	Miller	English	carl@example.com
