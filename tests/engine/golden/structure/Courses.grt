501	MA101	Algebra I	Mathematics
502	EN101	English 9	eng
503	SC101	Biology	SCI
501	MA101	Algebra I	Mathematics
