701	Home	(612) 555-0701	phone
701	Home	(612) 555-0701	phone
701	Work	(612) 555-0702 x12	phone
701	Work	(612) 555-0702 x12	phone
705	Q	(612) 555-0704	phone
